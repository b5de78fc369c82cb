// Partner names and overwrite protection.
#include "names/partner_names.h"

#include "names/name_text.h"

namespace names {
namespace {

// Derives the difference file's name from the figure's and the reverse, and keeps an existing file
// from being overwritten unasked. Endings are removed by stripping their characters one after
// another, last character first: "Robot.obj" with "jbo." loses j, b, o and then the dot.
// GuardExistingFile asks the user, and on a No has AmendFileName find a free name.
std::string StripEach(std::string text, std::string_view characters)
{
    for (const char ch : characters)
        text = StripChar('R', ch, text);
    return text;
}

} // namespace

std::optional<std::string> DifferenceNameFor(std::string_view figurePath)
{
    const std::string figure = platform::PathAsOpened(std::string(figurePath));
    // Each strip removes every trailing copy, so "a..obj" loses both dots.
    if (RightChars(4, figure) == ".obj")
        return StripEach(figure, "jbo.") + ".pcf";
    if (RightChars(4, figure) == ".OBJ")
        return StripEach(figure, "JBO.") + ".pcf";
    // Only all-lower and all-upper endings are taken, so "Robot.Obj" gets no name.
    return std::nullopt;
}

bool HasDifferenceFileEnding(std::string_view path)
{
    std::string ending = RightChars(4, platform::PathAsOpened(std::string(path)));
    // Folds ASCII letters only, whatever the locale, so ".PCF" and ".Pcf" match too.
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ending == ".pcf";
}

std::string FigureNameFor(std::string_view differencePath)
{
    return StripEach(platform::PathAsOpened(std::string(differencePath)), "fcp.") + ".obj";
}

std::string AmendFileName(
    const std::string& name, platform::TFeedback& feedback, const TExistenceTest& exists)
{
    const std::string baseName = FileBaseName(name);
    const std::string extension = FileExtension(name);
    // The folder stays: a bare name would be looked up, and later created, in whatever folder
    // happens to be current.
    const std::string folder = name.substr(0, name.size() - baseName.size() - extension.size());
    std::string candidate = folder + baseName + "A" + extension;
    // Recurses until a name is free: with "RobotA.obj" taken as well, the result is "RobotAA.obj".
    // Each level gives its own notice, two in this case.
    if (exists(candidate))
        candidate = AmendFileName(candidate, feedback, exists);
    feedback.Notice(FileNameAmendedText);
    return candidate;
}

TGuardDecision GuardExistingFile(const std::string& fieldText, std::string_view question,
    platform::TFeedback& feedback, const TExistenceTest& exists)
{
    // An empty field is never looked up, and without a prompt the answer counts as Yes.
    const bool prompted = !fieldText.empty() && exists(fieldText);
    const auto answer
        = prompted ? feedback.OverwritePrompt(question) : platform::TPromptAnswer::Yes;
    feedback.AlertBeep();
    switch (answer) {
    case platform::TPromptAnswer::Yes:
        return {};
    case platform::TPromptAnswer::No:
        // No can only come from the prompt, so fieldText is here a name that was found to exist.
        return { TGuardDecision::TAction::UseName, AmendFileName(fieldText, feedback, exists) };
    case platform::TPromptAnswer::Cancel:
        return { TGuardDecision::TAction::ClearFields, {} };
    }
    return {};
}

} // namespace names
