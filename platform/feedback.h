// What the program asks of the person using it: notices, the overwrite prompt, the alert sound.
#pragma once

#include <string_view>

namespace platform {

enum class TPromptAnswer { Yes, No, Cancel };

// Implemented by the window, the console tool and the tests' recorders.
class TFeedback
{
public:
    virtual ~TFeedback() = default;

    // A modal notice with one OK button.
    virtual void Notice(std::string_view text) = 0;
    // A modal warning with Yes, No and Cancel; Yes is the default, Esc and closing mean Cancel.
    virtual TPromptAnswer OverwritePrompt(std::string_view question) = 0;
    // The platform's alert sound.
    virtual void AlertBeep() = 0;
};

} // namespace platform
