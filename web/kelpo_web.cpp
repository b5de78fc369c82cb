// The engine's entry for the web page: the name rules, the reading of a difference file's header
// and the conversion, over files the browser hands over. The page and its worker call these
// through embind; a browser's File is read in slices (FileReaderSync, in the worker) and the
// result goes out in parts, so that neither file is ever whole in this memory.
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "form/dialogs.h"
#include "form/window_description.h"
#include "names/partner_names.h"
#include "names/seed_name.h"
#include "platform/code_page.h"
#include "platform/failure.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// JavaScript, which clang-format would take for C++.
// clang-format off
// Reads up to `length` bytes of the worker's input `input` from `offset` into `bytes`; how many
// it read, or -1 when the browser could no longer read the file (it changed since it was chosen).
EM_JS(int, KelpoReadInput, (int input, double offset, unsigned char* bytes, int length), {
    return Module.kelpoReadInput(input, offset, HEAPU8.subarray(bytes, bytes + length));
});

// Hands a part of the result to the worker, which keeps a copy.
EM_JS(void, KelpoWriteResult, (const unsigned char* bytes, int length), {
    Module.kelpoWriteResult(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, KelpoCommitResult, (), { Module.kelpoCommitResult(); });

EM_JS(void, KelpoReportProgress, (int percent), { Module.kelpoReportProgress(percent); });
// clang-format on

// A file the browser handed over, read from its start in slices.
class TBrowserFile final : public engine::TByteSource
{
public:
    TBrowserFile(int input, double size, std::string name)
        : Input(input)
        , FileSize(size)
        , Name(std::move(name))
        , Buffer(BufferSize)
    { }

    std::int32_t Size() const override
    {
        if (FileSize > INT32_MAX)
            throw platform::TFailure(platform::RangeCheckErrorText, Name);
        return static_cast<std::int32_t>(FileSize);
    }

    int Read(std::span<unsigned char> buffer) override
    {
        int done = 0;
        while (done < static_cast<int>(buffer.size())) {
            if (BufferBegin == BufferEnd && !Refill())
                break;
            done += TakeBuffered(buffer.subspan(done));
        }
        return done;
    }

    unsigned char ReadByte() override
    {
        if (BufferBegin == BufferEnd && !Refill())
            throw platform::TFailure(platform::ReadBeyondEndText, Name);
        return Buffer[BufferBegin++];
    }

    // The browser reads a file as it was when chosen, or fails a read: nothing is left to check.
    void Close() override { }

private:
    // Each slice the browser reads costs far more than its bytes: few large ones are fastest.
    static constexpr int BufferSize = 8 * 1024 * 1024;

    int TakeBuffered(std::span<unsigned char> buffer)
    {
        const auto count = std::min<std::size_t>(buffer.size(), BufferEnd - BufferBegin);
        std::memcpy(buffer.data(), Buffer.data() + BufferBegin, count);
        BufferBegin += static_cast<int>(count);
        return static_cast<int>(count);
    }

    bool Refill()
    {
        BufferBegin = 0;
        BufferEnd = ReadSlice(Buffer);
        return BufferEnd > 0;
    }

    // The next slice of the file, never past the file's size.
    int ReadSlice(std::span<unsigned char> buffer)
    {
        const int wanted = static_cast<int>(
            std::min<double>(static_cast<double>(buffer.size()), FileSize - Offset));
        if (wanted <= 0)
            return 0;
        const int count = KelpoReadInput(Input, Offset, buffer.data(), wanted);
        if (count < 0)
            throw platform::TFailure(platform::FileChangedText, Name);
        if (count < wanted)
            throw platform::TFailure(platform::ReadBeyondEndText, Name);
        Offset += count;
        return count;
    }

    int Input;
    double FileSize;
    std::string Name;
    double Offset = 0;
    std::vector<unsigned char> Buffer;
    int BufferBegin = 0;
    int BufferEnd = 0;
};

// The result, handed to the worker part by part; it becomes a download only when committed.
class TDownload final : public engine::TByteSink
{
public:
    explicit TDownload(std::string name)
        : FileName(std::move(name))
    { }
    const std::string& Name() const override { return FileName; }
    void Write(std::span<const unsigned char> bytes) override
    {
        if (!bytes.empty())
            KelpoWriteResult(bytes.data(), static_cast<int>(bytes.size()));
    }
    void Commit() override { KelpoCommitResult(); }

private:
    std::string FileName;
};

class TWorkerProgress final : public engine::TRunProgress
{
public:
    void ShowProgress(bool) override { }
    void SetProgress(int percent) override
    {
        if (percent != Shown)
            KelpoReportProgress(Shown = percent);
    }

private:
    int Shown = -1;
};

// A header at the start of the bytes given, which hold at least a whole header's worth of the
// file or the whole file.
class TBytesSource final : public engine::TByteSource
{
public:
    TBytesSource(const std::string& bytes, std::string name)
        : Bytes(bytes)
        , Name(std::move(name))
    { }
    std::int32_t Size() const override { return static_cast<std::int32_t>(Bytes.size()); }
    int Read(std::span<unsigned char> buffer) override
    {
        const auto count = std::min(buffer.size(), Bytes.size() - At);
        std::memcpy(buffer.data(), Bytes.data() + At, count);
        At += count;
        return static_cast<int>(count);
    }
    unsigned char ReadByte() override
    {
        if (At == Bytes.size())
            throw platform::TFailure(platform::ReadBeyondEndText, Name);
        return static_cast<unsigned char>(Bytes[At++]);
    }
    void Close() override { }

private:
    const std::string& Bytes;
    std::string Name;
    std::size_t At = 0;
};

// What reading a difference file's header found: Valid, and the recorded seed name readable;
// or Failure, the text of a failure as the window's error box shows it.
struct THeaderReading
{
    bool Valid = false;
    std::string SeedName;
    std::string Failure;
};

// The page gives the file's first bytes as a Uint8Array, which embind hands over as they are;
// texts go both ways as UTF-8.
THeaderReading ReadHeader(const std::string& bytes, const std::string& name, int codePage)
{
    THeaderReading reading;
    try {
        TBytesSource source(bytes, name);
        if (const auto header = engine::ReadPcfHeader(source)) {
            reading.Valid = true;
            reading.SeedName = names::ReadableSeedName(header->SeedName, codePage);
        }
    } catch (const std::exception& failure) {
        reading.Failure = form::ErrorBoxText(failure.what());
    }
    return reading;
}

std::string DifferenceNameFor(const std::string& figureName)
{
    return names::DifferenceNameFor(figureName).value_or(std::string());
}

std::string FigureNameFor(const std::string& differenceName)
{
    return names::FigureNameFor(differenceName);
}

// A control of the window as the page names it: by the window's name for it, with its caption
// and the hint it shows.
struct TControlText
{
    std::string Name;
    std::string Caption;
    std::string Hint;
};

std::vector<TControlText> ControlTexts()
{
    std::vector<TControlText> texts;
    for (const form::TControlDescription& control : form::Controls)
        texts.push_back({ std::string(control.Name), std::string(control.Caption),
            std::string(form::ShownHint(control.Control)) });
    return texts;
}

int UserCodePage(const std::string& languageTag)
{
    return platform::AnsiCodePageOfLanguageTag(languageTag);
}

std::vector<int> CodePages()
{
    return { platform::AnsiCodePages.begin(), platform::AnsiCodePages.end() };
}

// How a run ended: "Completed", "WrongSeed", "NotADifferenceFile", or "Failed" with the failure
// as the window's error box shows it.
struct TConversionResult
{
    std::string Outcome;
    std::string Message;
};

// A run over the worker's inputs 0 (the seed) and 1 (the figure, or the difference file).
TConversionResult Convert(bool decode, const std::string& seedName, double seedSize,
    const std::string& partnerName, double partnerSize, const std::string& resultName, int codePage)
{
    engine::TRunRequest request;
    request.EncodeMode = !decode;
    request.DecodeMode = decode;
    request.SeedFile = seedName;
    (decode ? request.DiffFile : request.NewFile) = partnerName;
    (decode ? request.NewFile : request.DiffFile) = resultName;
    request.SeedNameCodePage = codePage;
    try {
        TBrowserFile seed(0, seedSize, seedName);
        TBrowserFile partner(1, partnerSize, partnerName);
        TDownload result(resultName);
        TWorkerProgress progress;
        switch (engine::RunStreamConversion(request, progress, { seed, partner, result })) {
        case engine::TRunOutcome::Completed:
            return { "Completed", engine::ConversionCompleteText };
        case engine::TRunOutcome::WrongSeed:
            return { "WrongSeed", engine::WrongSeedFileText };
        case engine::TRunOutcome::NotADifferenceFile:
            return { "NotADifferenceFile", engine::InvalidPcfFormatText };
        }
    } catch (const std::exception& failure) {
        return { "Failed", form::ErrorBoxText(failure.what()) };
    }
    return { "Failed", {} };
}

} // namespace

EMSCRIPTEN_BINDINGS(kelpo)
{
    using namespace emscripten;
    value_object<THeaderReading>("HeaderReading")
        .field("valid", &THeaderReading::Valid)
        .field("seedName", &THeaderReading::SeedName)
        .field("failure", &THeaderReading::Failure);
    value_object<TConversionResult>("ConversionResult")
        .field("outcome", &TConversionResult::Outcome)
        .field("message", &TConversionResult::Message);
    value_object<TControlText>("ControlText")
        .field("name", &TControlText::Name)
        .field("caption", &TControlText::Caption)
        .field("hint", &TControlText::Hint);
    register_vector<int>("IntList");
    register_vector<TControlText>("ControlTextList");
    function("controlTexts", &ControlTexts);
    function("readHeader", &ReadHeader);
    function("differenceNameFor", &DifferenceNameFor);
    function("figureNameFor", &FigureNameFor);
    function("userCodePage", &UserCodePage);
    function("codePages", &CodePages);
    function("convert", &Convert);
    constant("invalidPcfFormatText", std::string(engine::InvalidPcfFormatText));
    // A header with a name longer than any a header may hold: the bytes readHeader needs.
    constant("headerBytesEnough",
        engine::PcfHeaderLength(std::string(engine::MaxSeedNameLength + 1, ' ')));
}
