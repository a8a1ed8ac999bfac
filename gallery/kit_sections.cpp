/*
 * Builds the demonstration widgets for the kit's own controls, one builder function per section,
 * and pairs each with its title in kitSections(). A builder makes a new widget tree without a
 * parent and returns its root, so whoever calls it has to take it over. Translated texts are read
 * through s() while a builder runs, which is why main.cpp sets the language first and then
 * rebuilds the window before taking each picture. Input controls have their change signal wired
 * back to their own setter, so no outside model is needed. Sample figures and records are
 * constants written here.
 */
#include "kit_sections.h"

#include "gallery_parts.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/widgets.h"

#include <QCoro/QCoroTimer>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace mirovel::gallery {

using theme::ColorRole;
using theme::MText;
using namespace mirovel::shared;

namespace {

// The fixed width makes the controls after the caption start at the same place in each row,
// however long the caption's text is.
MLabel *caption(const QString &text)
{
    auto *label = new MLabel(text, MText::label(), ColorRole::ink3);
    label->setFixedWidth(96);
    return label;
}

// Lays out one row per button kind, with the same five states in the same order: plain, icon with
// shortcut hint, disabled, busy, and 28 high. A column therefore compares one state across the
// kinds. The expanding button follows in a row of its own.
QWidget *buttons()
{
    auto *w = new QWidget();
    auto *grid = new QVBoxLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // The names are captions for developers and stay untranslated. A further kind needs just
    // another entry here, since the loop below builds its whole row.
    const struct
    {
        const char *name;
        MButtonKind kind;
    } kinds[] = {{"primary", MButtonKind::primary},
                 {"accent", MButtonKind::accent},
                 {"secondary", MButtonKind::secondary},
                 {"ghost", MButtonKind::ghost}};
    for (const auto &k : kinds) {
        auto *plain = new MButton(s().save(), k.kind);
        auto *icon = new MButton(s().newCustomer(), k.kind);
        icon->setIcon(kitIcon(KitIcon::plus));
        icon->setShortcutHint(QStringLiteral("N"));
        auto *disabled = new MButton(s().deleteLabel(), k.kind);
        disabled->setEnabled(false);
        auto *busy = new MButton(s().addToQuote(), k.kind);
        busy->setBusy(true);
        auto *small = new MButton(s().edit(), k.kind);
        small->setButtonHeight(28);
        grid->addWidget(row({caption(QString::fromLatin1(k.name)), plain, icon, disabled, busy, small}));
    }
    auto *expand = new MButton(s().addToQuote(), MButtonKind::accent);
    expand->setExpand(true);
    expand->setButtonHeight(42);
    expand->setShortcutHint(QStringLiteral("↵"));
    auto *expandRow = new QWidget();
    auto *expandLayout = new QHBoxLayout(expandRow);
    expandLayout->setContentsMargins(0, 0, 0, 0);
    expandLayout->setSpacing(12);
    expandLayout->addWidget(caption(QStringLiteral("expand")));
    // Stretch 1 against the caption's default of 0 hands the row's spare width to the button,
    // which is what shows its expanding form.
    expandLayout->addWidget(expand, 1);
    grid->addWidget(expandRow);
    return w;
}

QWidget *chipsAndKeys()
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The status keys go through s() for the visible text, but the colour pairs are chosen here by
    // hand. The five quote statuses use the same pairs as statusCell in table(), so a colour
    // changed in one place must be changed in the other too. The last chip is an order status and
    // has no counterpart there.
    column->addWidget(row(
        {
            new MChip(s().quoteStatus(QStringLiteral("draft")), ColorRole::ink2, ColorRole::sunken),
            new MChip(s().quoteStatus(QStringLiteral("sent")), ColorRole::info, ColorRole::infoSoft),
            new MChip(s().quoteStatus(QStringLiteral("accepted")), ColorRole::success,
                      ColorRole::successSoft),
            new MChip(s().quoteStatus(QStringLiteral("rejected")), ColorRole::danger, ColorRole::dangerSoft),
            new MChip(s().quoteStatus(QStringLiteral("expired")), ColorRole::warn, ColorRole::warnSoft),
            new MChip(s().orderStatus(QStringLiteral("cutting")), ColorRole::accentInk,
                      ColorRole::accentSoft),
        },
        8));
    auto *overline = new Overline(s().positions());
    auto *add = new MButton(s().addPosition(), MButtonKind::ghost);
    add->setIcon(kitIcon(KitIcon::plus));
    add->setButtonHeight(28);
    overline->setTrailing(add);
    column->addWidget(overline);
    column->addWidget(row({new Kbd(QStringLiteral("Ctrl K")), new Kbd(QStringLiteral("N")),
                           new MLabel(s().commandHint(), MText::bodyS(), ColorRole::ink2)},
                          8));
    return w;
}

QWidget *selectors()
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The options are keyed by integers here and by strings in the next control, showing both
    // sorts of key. The trailing 1 is a key, not a caption: it picks the door.
    auto *kind =
        new MSegmented({{0, s().window()}, {1, s().door()}, {2, s().balconyDoor()}, {3, s().sliding()}}, 1);
    kind->setFixedWidth(460);
    // The control is sender and receiver at once: the value it reports is written back through its
    // own setter. A page with a model would put the model between the two.
    QObject::connect(kind, &MSegmented::changed, kind, &MSegmented::setValue);
    auto *party = new MSegmented(
        {{QStringLiteral("person"), s().person()}, {QStringLiteral("business"), s().business()}},
        QStringLiteral("person"));
    party->setFixedWidth(220);
    QObject::connect(party, &MSegmented::changed, party, &MSegmented::setValue);
    column->addWidget(row({kind, party}, 16));
    auto *tabs = new MTabs({s().mDashboard(), s().mQuotes(), s().mCustomers(), s().mProduction(),
                            s().mStock(), s().mField(), s().mFinance(), s().mCatalog()},
                           1);
    QObject::connect(tabs, &MTabs::changed, tabs, &MTabs::setIndex);
    column->addWidget(tabs);
    return w;
}

QWidget *figuresAndFields()
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The figure stays a double and the lambda turns it into text, so the currency format is
    // decided here and not in the control.
    auto *total = new CountingText([](double v) { return euro(v); }, MText::numL());
    // The object name lets code outside find this one figure in the widget tree with findChild;
    // renaming it breaks such a lookup without a compile error.
    total->setObjectName(QStringLiteral("galleryTotal"));
    total->setValue(48230.5);
    auto *net = new CountingText([](double v) { return euro(v); }, MText::numM(), ColorRole::ink2);
    net->setValue(39853.31);
    auto *figures = new QWidget();
    auto *figuresColumn = new QVBoxLayout(figures);
    figuresColumn->setContentsMargins(0, 0, 0, 0);
    figuresColumn->setSpacing(2);
    figuresColumn->addWidget(new Overline(s().total()));
    figuresColumn->addWidget(total);
    figuresColumn->addWidget(net);
    auto *recount = new MButton(s().edit(), MButtonKind::secondary);
    // Each click swaps between two amounts on either side of 40000: from 48230.5 it goes to
    // 12875.4, and from there back to 48230.5. Passing total as the context object ends the
    // connection when total is destroyed, so the captured pointer is not used after that. The net
    // figure keeps its value.
    QObject::connect(recount, &QAbstractButton::clicked, total,
                     [total] { total->setValue(total->value() > 40000 ? 12875.4 : 48230.5); });
    column->addWidget(row({figures, recount}, 24));

    // Makes one number field that starts at 0 and so takes no negative range. Decimals and range
    // are set before the value, so the value arrives with its limits already in place.
    const auto field = [](const QString &label, const QString &suffix, double value, int decimals, double max,
                          int width) {
        auto *f = new MmField();
        f->setLabel(label);
        f->setSuffix(suffix);
        f->setDecimals(decimals);
        f->setRange(0, max);
        f->setValue(value);
        f->setFieldWidth(width);
        QObject::connect(f, &MmField::changed, f, &MmField::setValue);
        return f;
    };
    // The arguments after the suffix are value, decimals, maximum and field width. The unit price,
    // for instance, starts at 412.5 with two decimals, up to 9999999, in a field 150 wide. The
    // quantity has an empty suffix because it is a plain count.
    column->addWidget(row({field(s().width(), QStringLiteral("mm"), 1250, 0, 6000, 130),
                           field(s().height(), QStringLiteral("mm"), 1480, 0, 6000, 130),
                           field(s().quantity(), QString(), 2, 0, 999, 100),
                           field(s().unitPrice(), QStringLiteral("€"), 412.5, 2, 9999999, 150),
                           field(s().discount(), QStringLiteral("%"), 5, 2, 100, 110)},
                          12));
    return w;
}

// Arranges a two by two grid: a blank corner, one ruler along the top, one down the left side, and
// the canvas in the remaining cell. Zero spacing and margins keep the rulers flush against the
// canvas.
QWidget *rulers()
{
    auto *w = new QWidget();
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Holds the first row and column at least 10 wide and high, so that the rulers start where the
    // canvas does and do not meet in the corner.
    auto *corner = new QWidget();
    corner->setFixedSize(10, 10);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(new Ruler(false), 0, 1);
    grid->addWidget(new Ruler(true), 1, 0);
    auto *canvas = new EmptyState(kitIcon(KitIcon::window), s().selectField());
    canvas->setMinimumHeight(200);
    grid->addWidget(canvas, 1, 1);
    return w;
}

// Shows two uses of the header: a list page with a subtitle and two actions, and a detail page
// that also has a leading back button.
QWidget *pageHeaders()
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *list = new PageHeader(s().mCustomers());
    list->setSubtitle(QStringLiteral("128 · ") + euro(48230.5));
    auto *pdf = new MButton(s().pdf(), MButtonKind::secondary);
    pdf->setIcon(kitIcon(KitIcon::document));
    list->addAction(pdf);
    auto *add = new MButton(s().newCustomer(), MButtonKind::primary);
    add->setIcon(kitIcon(KitIcon::plus));
    add->setShortcutHint(QStringLiteral("N"));
    list->addAction(add);
    column->addWidget(list);

    auto *detail = new PageHeader(s().quote() + QStringLiteral(" 2026-0142"));
    detail->setSubtitle(mirovel::l10n::dateParam(QDate(2026, 3, 7)));
    // The text is empty on purpose of the layout: the icon set on the next line is all this button
    // shows.
    auto *back = new MButton(QString(), MButtonKind::ghost);
    back->setIcon(kitIcon(KitIcon::back));
    detail->setLeading(back);
    detail->addAction(new MButton(s().markSent(), MButtonKind::secondary));
    detail->addAction(new MButton(s().toProduction(), MButtonKind::accent));
    column->addWidget(detail);
    return w;
}

QWidget *table()
{
    auto *model = new MTableModel();
    // The order of the columns is a contract with the cells appended below: number, customer,
    // status, date, total. Moving one here without moving its cell puts values under the wrong
    // heading.
    model->setColumns({{s().number(), 1, 96, false},
                       {s().customer(), 3, std::nullopt, false},
                       {s().status(), 1, 140, false},
                       {s().date(), 1, 110, true},
                       {s().total(), 2, std::nullopt, true}});
    const struct
    {
        const char *no, *customer, *status, *date;
        double total;
    } rows[] = {{"2026-0142", "Arben Krasniqi", "accepted", "2026-03-07", 12875.4},
                {"2026-0141", "Dritare Prishtina SH.P.K.", "sent", "2026-03-05", 48230.5},
                {"2026-0139", "Marko Jovanović", "draft", "2026-03-02", 995.0},
                {"2026-0137", "Hotel Sharri", "rejected", "2026-02-26", 230410.0},
                {"2026-0131", "Elira Berisha", "expired", "2026-02-11", 3120.75}};
    QList<QList<MCell>> cells;
    // Gives a status its translated text and colours, and passes the raw key along as well, so the
    // cell keeps a value that does not depend on the language. A key without a branch of its own,
    // "draft" among them, gets the neutral colours at the end.
    const auto statusCell = [](const QString &status) {
        const auto text = s().quoteStatus(status);
        if (status == QLatin1String("accepted"))
            return MCell::chip(text, ColorRole::success, ColorRole::successSoft, status);
        if (status == QLatin1String("sent"))
            return MCell::chip(text, ColorRole::info, ColorRole::infoSoft, status);
        if (status == QLatin1String("rejected"))
            return MCell::chip(text, ColorRole::danger, ColorRole::dangerSoft, status);
        if (status == QLatin1String("expired"))
            return MCell::chip(text, ColorRole::warn, ColorRole::warnSoft, status);
        return MCell::chip(text, ColorRole::ink2, ColorRole::sunken, status);
    };
    for (const auto &r : rows) {
        // Customers are decoded as UTF-8 because one name has a letter outside Latin-1; the other
        // strings are plain ASCII. Dates and totals carry a number beside their text. The Julian
        // day counts days, so it orders dates correctly: the third and fourth rows lie 4 days
        // apart and their numbers differ by 4.
        cells.append({MCell::plain(QString::fromLatin1(r.no), ColorRole::ink2),
                      MCell::plain(QString::fromUtf8(r.customer)), statusCell(QString::fromLatin1(r.status)),
                      MCell::number(QDate::fromString(QString::fromLatin1(r.date), Qt::ISODate).toJulianDay(),
                                    QString::fromLatin1(r.date)),
                      MCell::number(r.total, euro(r.total))});
    }
    model->setRows(cells);
    auto *t = new MTable();
    t->setColumns(model->columns());
    t->setModel(model);
    // The model was created without a parent; making the table its parent has Qt delete it
    // together with the table.
    model->setParent(t);
    t->setTappable(true);
    return t;
}

// Puts the empty state beside three loaders that stay in, or end in, different states: waiting,
// failed and loaded. Each loader takes a task that produces a value and a function that turns the
// value into a widget.
QWidget *emptyAndLoading()
{
    auto *w = new QWidget();
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *empty = new EmptyState(kitIcon(KitIcon::person), s().noCustomers());
    empty->setBody(s().noCustomersBody());
    auto *add = new MButton(s().newCustomer(), MButtonKind::primary);
    add->setIcon(kitIcon(KitIcon::plus));
    empty->setAction(add);
    layout->addWidget(empty, 2);

    auto *pending = new Loader<int>(
        []() -> QCoro::Task<int> {
            // The timer lives in the coroutine's frame, so it survives while the task is
            // suspended. The interval is in milliseconds and comes to one hour.
            QTimer timer;
            timer.start(3'600'000); // a read that does not come back while the gallery is shown
            co_await timer;
            co_return 0;
        },
        [](const int &, auto) { return new QWidget(); });
    pending->setMinimumHeight(120);
    auto *failed = new Loader<int>(
        []() -> QCoro::Task<int> {
            throw std::runtime_error("Connection refused\n  while reading quotes");
            // Never reached, yet needed: co_return is what makes this lambda a coroutine. Without
            // it the exception would leave the plain call itself instead of being stored in the
            // task and raised where the task is awaited.
            co_return 0;
        },
        [](const int &, auto) { return new QWidget(); });
    auto *loaded = new Loader<QString>(
        []() -> QCoro::Task<QString> { co_return s().saved(); },
        [](const QString &text, auto) { return new MLabel(text, MText::body(), ColorRole::success); });
    // The loaders are of different template types, so the casts give the list one common element
    // type. Stretch 1 for each against 2 for the empty state shares the width out at about
    // 2:1:1:1.
    for (QWidget *loader :
         {static_cast<QWidget *>(pending), static_cast<QWidget *>(failed), static_cast<QWidget *>(loaded)})
        layout->addWidget(loader, 1);
    return w;
}

} // namespace

// Titles and builders are both handed over as functions, so this call creates no widgets. The
// titles are class names and are the same in each language. main.cpp puts this list ahead of the
// drawing and dialog sections.
QList<GallerySection> kitSections()
{
    return {
        {[] { return QStringLiteral("MButton"); }, buttons},
        {[] { return QStringLiteral("MChip · Overline · Kbd"); }, chipsAndKeys},
        {[] { return QStringLiteral("MSegmented · MTabs"); }, selectors},
        {[] { return QStringLiteral("CountingText · MmField"); }, figuresAndFields},
        {[] { return QStringLiteral("PageHeader"); }, pageHeaders},
        {[] { return QStringLiteral("MTable"); }, table},
        {[] { return QStringLiteral("EmptyState · Loader"); }, emptyAndLoading},
        {[] { return QStringLiteral("Ruler"); }, rulers},
    };
}

} // namespace mirovel::gallery
