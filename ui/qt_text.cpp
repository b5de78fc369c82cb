// Texts between the file system's bytes and Qt's strings.
#include "ui/qt_text.h"

namespace ui {

QString ToQt(std::string_view bytes) { return QString::fromLocal8Bit(bytes.data(), bytes.size()); }

std::string FromQt(const QString& text) { return text.toLocal8Bit().toStdString(); }

} // namespace ui
