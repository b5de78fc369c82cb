// Qt's strings, addresses and rectangles as GoogleTest prints them in a failure: as text, not as bytes.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QUrl& address, std::ostream* out)
{
    PrintTo(address.toString(), out);
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ';
    PrintTo(rect.size(), out);
}
