// A failure, with the text the user sees.
#include "platform/failure.h"

#include <utility>

namespace platform {

TFailure::TFailure(const std::string& text, std::string path)
    : std::runtime_error(text)
    , FilePath(std::move(path))
{ }

} // namespace platform
