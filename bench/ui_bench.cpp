// Timings of the UI kit on the offscreen platform: a 1,000-row table made
// ready, one scroll frame of it, and a language switch of a page with 200
// texts. Run by hand: QT_QPA_PLATFORM=offscreen build/bin/ui_bench

#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "theme/theme.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

using namespace mirovel;
using shared::MCell;
using shared::MCol;
using theme::ColorRole;

namespace {

constexpr int kRows = 1000;
const QSize kWindow(1280, 800);

QList<MCol> quoteColumns()
{
    return {{QStringLiteral("Number"), 1, 96, false},
            {QStringLiteral("Customer"), 3, std::nullopt, false},
            {QStringLiteral("Status"), 1, 140, false},
            {QStringLiteral("Date"), 1, 110, true},
            {QStringLiteral("Total"), 2, std::nullopt, true}};
}

QList<QList<MCell>> quoteRows()
{
    QList<QList<MCell>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const double total = 250.0 + (i * 7919 % 100000) / 3.0;
        rows.append({MCell::plain(QStringLiteral("2026-%1").arg(i, 4, 10, QLatin1Char('0')), ColorRole::ink2),
                     MCell::plain(QStringLiteral("Customer %1 of the register").arg(i)),
                     MCell::chip(QStringLiteral("Sent"), ColorRole::info, ColorRole::infoSoft),
                     MCell::number(i, QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))),
                     MCell::number(total, shared::euro(total))});
    }
    return rows;
}

/** A list page as screens build it: the table in a vertical scroll area. */
struct TablePage
{
    QScrollArea area;
    shared::MTableModel model;
    shared::MTable *table = new shared::MTable();

    explicit TablePage(const QList<QList<MCell>> &rows)
    {
        model.setColumns(quoteColumns());
        model.setRows(rows);
        table->setColumns(model.columns());
        table->setModel(&model);
        table->setTappable(true);
        area.setWidget(table);
        area.setWidgetResizable(true);
        area.resize(kWindow);
        area.show();
        table->resize(area.viewport()->width(), table->height());
    }

    /** Paints what is on screen, as one frame would. */
    void frame(QImage &target)
    {
        QPainter p(&target);
        area.viewport()->render(&p);
    }
};

void BM_TableReady(benchmark::State &state)
{
    const QList<QList<MCell>> rows = quoteRows();
    QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TablePage page(rows);
        page.frame(target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_TableReady)->Unit(benchmark::kMillisecond);

void BM_TableScrollFrame(benchmark::State &state)
{
    TablePage page(quoteRows());
    QImage target(page.area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = page.area.verticalScrollBar();
    // End to end in steps of a wheel notch (120 px), wrapping at the bottom.
    int position = 0;
    for (auto _ : state) {
        position = position + 120 > bar->maximum() ? 0 : position + 120;
        bar->setValue(position);
        page.frame(target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

/** A page with 200 texts that sets them in one method, at construction and
 *  on each language change. */
class TwoHundredLabels : public QWidget
{
public:
    TwoHundredLabels()
    {
        auto *grid = new QGridLayout(this);
        for (int i = 0; i < 200; ++i) {
            auto *label = new shared::MLabel(theme::MText::body(), ColorRole::ink, this);
            grid->addWidget(label, i / 4, i % 4);
            m_labels.append(label);
        }
        QObject::connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this,
                         [this] { setTexts(); });
        setTexts();
    }

private:
    void setTexts()
    {
        const l10n::S &s = l10n::StringsScope::instance().s();
        const QString texts[] = {
            s.save(),  s.customer(),   s.quantity(),     s.noCustomersBody(),
            s.total(), s.dimensions(), s.toProduction(), s.quoteStatus(QStringLiteral("sent"))};
        for (int i = 0; i < m_labels.size(); ++i)
            m_labels[i]->setText(texts[i % 8]);
    }

    QList<shared::MLabel *> m_labels;
};

void BM_LanguageSwitch(benchmark::State &state)
{
    TwoHundredLabels page;
    page.resize(kWindow);
    page.show();
    const l10n::Lang langs[] = {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr};
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % 3;
        l10n::StringsScope::instance().setS(l10n::S(langs[next]));
        page.layout()->activate(); // the new texts laid out, as the next frame needs
    }
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

} // namespace
