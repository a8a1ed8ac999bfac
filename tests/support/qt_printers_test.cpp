/*
 * Asks GoogleTest's own PrintToString for the printed forms, so it covers both finding the
 * printers and their output, also for elements printed inside a list.
 */
#include "qt_printers.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(QtPrinters, FailureMessagesShowQtTextsAsText)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Ofertë e re")), "\"Ofertë e re\"");
    EXPECT_EQ(::testing::PrintToString(QByteArray("mv.outbox")), "b\"mv.outbox\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("sq"), QStringLiteral("en")}),
              "{ \"sq\", \"en\" }")
        << "inside containers too";
}

} // namespace
