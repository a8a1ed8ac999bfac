#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace mirovel::backend::test {

/** Every log line written while it lives, for checks that a secret never reaches the log. */
class LogCapture
{
public:
    LogCapture() { s_lines.clear(), m_previous = qInstallMessageHandler(&LogCapture::keep); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    static QStringList lines() { return s_lines; }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace mirovel::backend::test
