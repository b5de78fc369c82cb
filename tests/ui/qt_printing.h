// Qt's strings, points, addresses and rectangles as GoogleTest prints them in a failure: as
// text, not as bytes.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << point.x() << ',' << point.y();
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
    PrintTo(rect.topLeft(), out);
    *out << ' ';
    PrintTo(rect.size(), out);
}
