// The one place where the window's texts cross between the bytes the file system gives and
// the strings Qt shows.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ui {

QString ToQt(std::string_view bytes);
std::string FromQt(const QString& text);

} // namespace ui
