#pragma once

// Saves a picture of a widget when the running test has failed, so a broken
// screen can be looked at instead of guessed from assertion text.

#include <QDir>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace mirovel::test {

class GrabOnFailure
{
public:
    explicit GrabOnFailure(QWidget *widget) : m_widget(widget) {}
    GrabOnFailure(const GrabOnFailure &) = delete;
    GrabOnFailure &operator=(const GrabOnFailure &) = delete;

    ~GrabOnFailure()
    {
        if (!m_widget || !::testing::Test::HasFailure())
            return;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString dir = QDir::temp().filePath(QStringLiteral("mirovel-test-failures"));
        QDir().mkpath(dir);
        const QString file =
            QStringLiteral("%1/%2.%3.png")
                .arg(dir, QString::fromUtf8(info->test_suite_name()),
                     QString::fromUtf8(info->name()).replace(QLatin1Char('/'), QLatin1Char('_')));
        if (m_widget->grab().save(file))
            std::fprintf(stderr, "Screen of the failed test: %s\n", qPrintable(file));
    }

private:
    QPointer<QWidget> m_widget;
};

} // namespace mirovel::test
