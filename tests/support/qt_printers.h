#pragma once

// GoogleTest prints a value it does not know as its bytes. These printers make failure messages
// show Qt's texts as text: included by the tests' shared helpers (wait_for.h and the fixtures),
// and by any test comparing Qt texts without them.

#include <QByteArray>
#include <QString>
#include <ostream>
#include <string>

// Found by argument-dependent lookup, so they live in the namespace of the Qt types.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << "b\"" << bytes.toStdString() << '"';
}

namespace mirovel::test {

/** A text as UTF-8, for comparisons with literals whose failure shows both sides as text. */
inline std::string str(const QString &text)
{
    return text.toStdString();
}

} // namespace mirovel::test
