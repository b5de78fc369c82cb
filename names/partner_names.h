// The rules that name one file after another, and the protection of existing files.
#pragma once

#include "platform/feedback.h"
#include "platform/file.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace names {

inline constexpr const char* FileNameAmendedText = "File name amended";
inline constexpr const char* DifferenceExistsQuestion
    = "Difference File already exists. Overwrite?";
inline constexpr const char* FigureExistsQuestion = "Figure File already exists. Overwrite?";

// Whether a regular file of that name exists.
using TExistenceTest = std::function<bool(const std::string&)>;

// The difference file's name for a figure ending in ".obj" or ".OBJ": every trailing 'j', 'b',
// 'o' and '.' stripped in turn, then ".pcf". Any other ending gives no name (no change). The
// figure's path is taken as the system opens it (platform::PathAsOpened): on Windows
// "Robot.obj." is Robot.obj and gives Robot.pcf.
std::optional<std::string> DifferenceNameFor(std::string_view figurePath);

// Whether the name, as the system opens it, ends in ".pcf", in any case, as a difference file's
// name does.
bool HasDifferenceFileEnding(std::string_view path);

// The figure's name for a difference file: every trailing 'f', 'c', 'p' and '.' stripped in
// turn, then ".obj", whatever the path ends with, taken as the system opens it.
std::string FigureNameFor(std::string_view differencePath);

// A name beside the given one that did not exist when checked: an "A" before the extension,
// one more per level, with a "File name amended" notice for every level.
std::string AmendFileName(const std::string& name, platform::TFeedback& feedback,
    const TExistenceTest& exists = platform::RegularFileExists);

// What the window does with the field after GuardExistingFile.
struct TGuardDecision
{
    enum class TAction { Keep, UseName, ClearFields };
    TAction Action = TAction::Keep;
    std::string Name; // the amended name, for UseName
};

// Asks before an existing file of the field's name is replaced, then beeps, prompt or not.
// Yes keeps the name, No amends it, Cancel empties the figure and difference fields.
TGuardDecision GuardExistingFile(const std::string& fieldText, std::string_view question,
    platform::TFeedback& feedback, const TExistenceTest& exists = platform::RegularFileExists);

} // namespace names
