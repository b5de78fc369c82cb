// The one place where the window's texts cross into Qt's strings: the bytes the file system
// gives, and the UTF-8 texts of the window's description and boxes.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ui {

QString ToQt(std::string_view bytes);
std::string FromQt(const QString& text);

QString Utf8ToQt(std::string_view text);

} // namespace ui
