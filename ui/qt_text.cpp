// Texts between the file system's bytes, the description's UTF-8 and Qt's strings.
#include "ui/qt_text.h"

namespace ui {

QString ToQt(std::string_view bytes) { return QString::fromLocal8Bit(bytes.data(), bytes.size()); }

std::string FromQt(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString Utf8ToQt(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

} // namespace ui
