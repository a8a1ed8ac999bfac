#pragma once

// GoogleTest prints a value it does not know as its bytes. These printers make failure messages
// show Qt's texts as text: included by the tests' shared helpers (wait_for.h and the fixtures),
// and by any test comparing Qt texts without them.

#include <QByteArray>
#include <QString>
#include <ostream>

// Found by argument-dependent lookup, so they live in the namespace of the Qt types.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << "b\"" << bytes.toStdString() << '"';
}
