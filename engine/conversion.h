// One Encode or Decode run over three files.
#pragma once

#include "engine/byte_stream.h"
#include "engine/pcf_format.h"
#include "platform/file.h"

#include <optional>
#include <string>

namespace engine {

inline constexpr int BlockSize = 10000;
inline constexpr int DifferenceBias = 127;
inline constexpr unsigned char PadByte = 13;

// Blocks a run reads from each input, and writes, at a time. Its three buffers take 1.5 MB
// whatever the files; larger ones were no faster, and their fresh memory slowed small runs.
inline constexpr int BufferBlocks = 50;

inline constexpr const char* ConversionCompleteText = "Conversion Complete";
inline constexpr const char* WrongSeedFileText = "Wrong Seed File";

// The window state a run reads when it starts.
struct TRunRequest
{
    bool EncodeMode = false;
    bool DecodeMode = false;
    // A file's path, or empty for one that comes open from a stream (TOpenFiles).
    std::string SeedFile;
    std::string NewFile;
    std::string DiffFile;
    // The seed's name as the difference file records it, for a seed read from a stream; that of
    // SeedFile otherwise.
    std::optional<std::string> SeedName;
    std::string Originalseed; // the seed name's bytes as the difference file records them
    // Encode records the seed's name in this code page where it can; without one, in the user's.
    std::optional<int> SeedNameCodePage;
    // The window replaces an existing output, as its question at the file's choice allowed.
    platform::TExistingTarget ExistingOutput = platform::TExistingTarget::Replace;
};

// What a run tells while it goes; how it ends it returns.
class TRunProgress
{
public:
    virtual ~TRunProgress() = default;
    // The seed is accepted, and the run opens its files. Only a window marks this.
    virtual void ConversionBegins() { }
    virtual void ShowProgress(bool visible) = 0;
    virtual void SetProgress(int percent) = 0; // 0..100
    // Every block is converted, and the output is being written out to the disk.
    virtual void WritingToDisk() { }
};

// A run's files already open, used in place of opening those the request names: a stream, such
// as standard input for an input or standard output for the result, or inputs opened before
// anything is said about the output.
struct TOpenFiles
{
    std::optional<platform::TInputFile> Seed;
    std::optional<platform::TInputFile> Partner; // the figure, or the difference file
    std::optional<platform::TOutputFile> Result;
};

// How a run ended when it did not fail (a failure throws). The run shows nothing of it: what the
// caller tells the user of each outcome is the caller's.
enum class TRunOutcome { Completed, WrongSeed, NotADifferenceFile };

// Fails with platform::TFailure when the run's output could not be written where the request
// says: "Output would replace the seed" (the figure, the difference file) when it is one of the
// run's own inputs under any name, or as platform::CheckOutputTarget.
void CheckOutput(const TRunRequest& request);

// Decode when request.DecodeMode is set, Encode otherwise. A seed of another name than the one
// recorded (WrongSeed, "Wrong Seed File") and a file that is no difference file
// (NotADifferenceFile, "Invalid PCF Format") end the run with their outcome; a failing file
// operation, a difference byte outside 0..255, a difference file cut short, an input that shrinks
// or changes while it is read, an output that fails CheckOutput, or (Encode) a seed whose name
// holds a carriage return, which its line in the header could not carry, or a difference file that
// would exceed the 32-bit range Decode reads ("Range check error"), throws platform::TFailure.
// The output appears, complete and on the disk, only when the run succeeds; otherwise the
// target keeps what it held.
TRunOutcome RunConversion(const TRunRequest& request, TRunProgress& progress, TOpenFiles open = {});

// Decode from a difference file already open: the seed's name is checked against the name its
// header records, and the data is read through the same open. Otherwise as RunConversion.
TRunOutcome RunDecode(const TRunRequest& request, TDifferenceFile difference,
    TRunProgress& progress, TOpenFiles open = {});

// A run's inputs and output held by the caller, for a front end whose files are none of the file
// layer's: a browser's.
struct TRunStreams
{
    TByteSource& Seed;
    TByteSource& Partner; // the figure, or the difference file
    TByteSink& Result;
};

// Encode or Decode over the caller's streams, as RunConversion: the request's file names only
// name the files, the seed's for the name recorded or checked, the others in failures. Decode
// reads the header from the partner stream first (NotADifferenceFile), then checks the seed's
// name against the one recorded there (WrongSeed). The result is committed only when the run
// succeeds.
TRunOutcome RunStreamConversion(
    const TRunRequest& request, TRunProgress& progress, TRunStreams streams);

} // namespace engine
