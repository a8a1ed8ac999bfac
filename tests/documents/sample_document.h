#pragma once

// The test document: a head, a table that runs over pages, a long text split at a page break, a
// flexible gap and a signature row at the foot of the last page, between the running header and the
// page footer. Its PDF is what the pagination tests read back and what a person looks at.

#include "documents/pdf_document.h"
#include "documents/running_blocks.h"
#include "l10n/strings.h"

#include <QStringList>

namespace mirovel::test {

struct SampleShape
{
    int rowsBefore = 20;
    int sentences = 60;
    int rowsAfter = 30;
};

/** "S001 is sentence one of the long text, …" up to `count`, as one paragraph. */
inline QString longText(int count)
{
    QStringList sentences;
    for (int i = 1; i <= count; ++i)
        sentences << QStringLiteral(
                         "S%1 opens a sentence that runs long enough to wrap over the width of the page, "
                         "so that the paragraph needs several lines.")
                         .arg(i, 3, 10, QLatin1Char('0'));
    return sentences.join(QLatin1Char(' '));
}

inline documents::BlockPtr sampleTableRow(int number)
{
    using namespace documents;
    const TextStyle mono{Face::mono, 9};
    TextStyle right = mono;
    right.align = Qt::AlignRight;
    return tableRow(
        {fixedCell(30, text(QStringLiteral("R%1").arg(number, 3, 10, QLatin1Char('0')), mono)),
         flexibleCell(text(QStringLiteral("Window · 2 fields, PVC 82, white"), TextStyle{Face::sans, 9.5})),
         fixedCell(30, text(QStringLiteral("1"), right)),
         fixedCell(70, text(QStringLiteral("412,50 €"), right)),
         fixedCell(74, text(QStringLiteral("412,50 €"), right))},
        QMarginsF(0, 6, 0, 6));
}

inline documents::PdfDocument sampleDocument(l10n::Lang lang, const SampleShape &shape = {})
{
    using namespace documents;
    const l10n::S s(lang);
    PdfDocument document(PageSetup{},
                         DocumentInfo{QStringLiteral("Quote no. 2026-014"),
                                      QStringLiteral("Drita Windows & Doors"), QStringLiteral("Mirovel")});
    document.setHeader([](int, int) {
        return runningHeader(QStringLiteral("Drita Windows"), QStringLiteral("No. 2026-014"));
    });
    document.setFooter([s](int page, int count) {
        return pageFooter(QStringLiteral("2026-014"), QStringLiteral("mirovel.app"), page, count, s);
    });
    document.add(named(QStringLiteral("title"),
                       text(QStringLiteral("Offer for the Berisha house"), TextStyle{Face::sans, 18})));
    document.add(gap(14));
    for (int i = 1; i <= shape.rowsBefore; ++i)
        document.add(sampleTableRow(i));
    document.add(gap(14));
    document.add(named(QStringLiteral("long"),
                       text(longText(shape.sentences), TextStyle{Face::sans, 8, inkColor(Ink::secondary)})));
    for (int i = 1; i <= shape.rowsAfter; ++i)
        document.add(sampleTableRow(shape.rowsBefore + i));
    document.add(gap(10));
    document.add(flexibleGap());
    const TextStyle caption{Face::sans, 7, inkColor(Ink::muted)};
    BoxStyle rule;
    rule.border = QMarginsF(0, 0.6, 0, 0);
    rule.borderColor = inkColor(Ink::muted);
    document.add(named(
        QStringLiteral("signatures"),
        row({fixedCell(190, column({gap(62), box(nullptr, rule), gap(3),
                                    text(QStringLiteral("Drita · signature and stamp"), caption)})),
             spacerCell(),
             fixedCell(190,
                       column({gap(62), box(nullptr, rule), gap(3), text(s.signatureCustomer(), caption)}))},
            Qt::AlignBottom)));
    document.add(gap(46));
    return document;
}

} // namespace mirovel::test
