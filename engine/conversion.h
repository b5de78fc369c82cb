// One Encode or Decode run over three files.
#pragma once

#include "platform/feedback.h"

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
inline constexpr const char* InvalidPcfFormatText = "Invalid PCF Format";

// The window state a run reads when it starts.
struct TRunRequest
{
    bool EncodeMode = false;
    bool DecodeMode = false;
    std::string SeedFile;
    std::string NewFile;
    std::string DiffFile;
    std::string Originalseed;
};

// The window effects of a run, besides notices and beeps.
class TRunView : public platform::TFeedback
{
public:
    virtual void HideArrows() = 0;
    virtual void DisableConvert() = 0;
    virtual void ShowProgress(bool visible) = 0;
    virtual void SetProgress(int percent) = 0; // 0..100
};

// Decode when request.DecodeMode is set, Encode otherwise. "Wrong Seed File" and
// "Invalid PCF Format" end the run with a beep and a notice; a failing file operation, a
// difference byte outside 0..255 or a difference file cut short throws platform::TFailure.
// The output appears, complete, only when the run succeeds; otherwise the target keeps what
// it held.
void RunConversion(const TRunRequest& request, TRunView& view);

} // namespace engine
