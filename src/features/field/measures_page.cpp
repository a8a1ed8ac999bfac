/*
 * Shows measurement visits as a list of painted cards and turns a sent one into a quote. The
 * loader reads the rows, build() makes a card of each and gives them to a model, and the page's
 * one delegate reports clicks back as row numbers, which are looked up in the model of that
 * moment. Since a load builds a new list, list() and model() search for it at each call instead of
 * keeping a pointer. Making a quote goes through toQuote(), where m_busy keeps a second one from
 * starting, and ends in a reload.
 */
#include "features/field/measures_page.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "features/field/measure_editor.h"
#include "features/field/measure_line_card.h"
#include "features/field/measure_quote.h"
#include "features/field/measure_texts.h"
#include "features/field/measures_model.h"
#include "features/field/visit_form.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/page.h"
#include "shared/page_cover.h"
#include "shared/run_action.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QDebug>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace mirovel::features::field {

namespace {

using theme::ColorRole;
using theme::MText;
namespace texts = measure_texts;

/** The thin bar across the top of the list while a quote is being made. */
class BusyBar : public QWidget
{
public:
    explicit BusyBar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("measuresBusy"));
        setFixedHeight(3);
        // The bar is raised over the page's other widgets, so mouse events have to pass through it
        // to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The colours are read at each paint, so a theme change needs only a repaint. qOverload
        // picks the update() without arguments among its overloads.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), theme::Theme::colors().accentSoft);
        // The accent covers the left third of the bar and stands still: 300 px on a page 900 px
        // wide.
        p.fillRect(QRect(0, 0, width() / 3, height()), theme::Theme::colors().accent);
    }
};

} // namespace

// The texts are set last, because setTexts() fills whichever of the heading, body and button exist
// by then. In office mode those three stay null, and the code that uses them checks for it.
MeasuresPage::MeasuresPage(data::Repo &repo, MeasuresOptions options, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_options(std::move(options))
{
    setObjectName(QStringLiteral("measuresPage"));
    // The delegate belongs to the page and not to a list, so it outlives the lists that loads
    // replace and its signals are connected just once.
    m_delegate = new MeasuresDelegate(this);
    auto *column = new QVBoxLayout(this);
    // In field mode the bottom margin leaves room for the floating button: 44 px of height plus 16
    // px to the edge make 60, and 76 leaves another 16 px above it.
    column->setContentsMargins(24, 16, 24, m_options.office ? 16 : 76);
    column->setSpacing(6);
    if (!m_options.office) {
        m_heading = new shared::MLabel(MText::headingM(), ColorRole::ink, this);
        m_heading->setObjectName(QStringLiteral("measuresHeading"));
        m_body = new shared::MLabel(MText::bodyS(), ColorRole::ink2, this);
        m_body->setObjectName(QStringLiteral("measuresBody"));
        m_body->setWordWrap(true);
        column->addWidget(m_heading);
        column->addWidget(m_body);
        column->addSpacing(8);
    }

    // The read captures the repo's address and the mode, not the page, so it touches no page
    // member while it waits.
    data::Repo *repoPtr = &m_repo;
    const bool office = m_options.office;
    m_loader = new shared::Loader<Json>(
        [repoPtr, office]() -> QCoro::Task<Json> {
            data::Repo::RowsQuery query;
            query.select =
                QStringLiteral("id, status, address, notes, measurements, contact_name, contact_phone, "
                               "sent_at, quote_id, created_by, created_at, starts_at");
            query.eq["kind"] = "measurement";
            // Filtered by the service, not after the read: the read stops at 1000 rows, and the rows
            // of others (or the drafts) must not crowd out the ones this list is for.
            if (office)
                query.notNull = {QStringLiteral("sent_at")};
            else
                query.eq["created_by"] = repoPtr->userId().value_or(QString()).toStdString();
            const QString table = QStringLiteral("visits");
            Json rows = co_await repoPtr->rows(table, query);
            co_return rows;
        },
        [this](const Json &rows, auto) { return build(rows); }, this);
    m_loader->setObjectName(QStringLiteral("measuresLoader"));
    column->addWidget(m_loader, 1);

    // The bar is in no layout, so resizeEvent() has to give it its place and width.
    m_progress = new BusyBar(this);
    m_progress->hide();
    if (!office) {
        m_new = new shared::MButton(QString(), shared::MButtonKind::accent, this);
        m_new->setObjectName(QStringLiteral("measuresNew"));
        m_new->setIcon(shell::shellIcon(QStringLiteral("ruler")));
        m_new->setButtonHeight(44);
        connect(m_new, &QAbstractButton::clicked, this, [this] { open(); });
    }
    // The row number is checked against the current model, which is null while no list is shown.
    connect(m_delegate, &MeasuresDelegate::cardClicked, this, [this](int row) {
        if (MeasuresModel *cards = model(); cards && row < cards->rowCount())
            open(cards->card(row).row);
    });
    // One button serves two purposes, chosen by the card's state: a quoted card opens its quote,
    // any other starts making one unless a quote is already under way.
    connect(m_delegate, &MeasuresDelegate::buttonClicked, this, [this](int row) {
        MeasuresModel *cards = model();
        if (!cards || row >= cards->rowCount())
            return;
        const MeasureCard &card = cards->card(row);
        if (card.state == MeasureState::quoted) {
            if (m_options.onOpenQuote)
                m_options.onOpenQuote(data::textOrEmpty(card.row, "quote_id"));
        } else if (!m_busy) {
            // The returned task is dropped on purpose: a QCoro task starts at once and runs on
            // without being awaited. It takes the row by value, so a reload that replaces the
            // model can't pull the data away.
            toQuote(card.row);
        }
    });
    // The cards hold texts made in the language of their load, so new label texts aren't enough
    // and the list is built again.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        m_loader->reload();
    });
    setTexts();
}

// Also null after a read without rows, because build() then makes a label and no list.
QListView *MeasuresPage::list() const
{
    return m_loader->content() ? m_loader->content()->findChild<QListView *>(QStringLiteral("measuresList"))
                               : nullptr;
}

MeasuresModel *MeasuresPage::model() const
{
    QListView *view = list();
    return view ? qobject_cast<MeasuresModel *>(view->model()) : nullptr;
}

MeasureEditor *MeasuresPage::editor() const
{
    return m_editor;
}

void MeasuresPage::reload()
{
    m_loader->reload();
}

void MeasuresPage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    if (m_heading) {
        m_heading->setText(texts::myMeasurements(s));
        m_body->setText(texts::myMeasurementsBody(s));
    }
    if (m_new) {
        m_new->setText(texts::newMeasurement(s));
        // A new text changes the button's width, and its place is measured from the right edge.
        placeNewButton();
    }
}

// Makes the content for one finished read: a centred text when there are no rows, otherwise a list
// with its own model. The cards are complete before the view exists, so the model never grows row
// by row.
QWidget *MeasuresPage::build(const Json &rows)
{
    const l10n::S &s = l10n::currentS();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    if (!rows.is_array() || rows.empty()) {
        auto *empty = new shared::MLabel(m_options.office ? texts::noneSentYet(s) : texts::noneYet(s),
                                         MText::body(), ColorRole::ink3, content);
        empty->setObjectName(QStringLiteral("measuresEmpty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        // Stretches of 1 above and 2 below put the text a third of the way down the free space: of
        // 300 px, 100 go above it.
        column->addStretch(1);
        column->addWidget(empty);
        column->addStretch(2);
        return content;
    }
    std::vector<MeasureCard> cards;
    cards.reserve(rows.size());
    for (const Json &row : rows)
        cards.push_back(measureCard(row, s));
    auto *view = new QListView(content);
    view->setObjectName(QStringLiteral("measuresList"));
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    // setModel() doesn't take ownership, so the view is made the model's parent and both go
    // together.
    view->setModel(new MeasuresModel(std::move(cards), m_options.office, view));
    // The view doesn't own the delegate either, which lets the next list use the same one.
    view->setItemDelegate(m_delegate);
    column->addWidget(view);
    return content;
}

// The card buttons are painted and aren't widgets, so a change of their state shows only after the
// viewport is repainted. The list may be absent here, for instance while it is being replaced.
void MeasuresPage::setBusy(bool busy)
{
    m_busy = busy;
    m_delegate->setButtonsEnabled(!busy);
    m_progress->setVisible(busy);
    m_progress->raise();
    if (QListView *view = list())
        view->viewport()->update();
}

// Goes by the width of the window, not of the page: 759 px gives 16 and 760 px gives 24.
int MeasuresPage::sideMargin() const
{
    return window()->width() < 760 ? 16 : 24;
}

// The size has to be settled before the move, as the position is derived from it. On a page of 800
// by 600, a button of 180 by 44 lands at 604, 540.
void MeasuresPage::placeNewButton()
{
    if (!m_new)
        return;
    m_new->adjustSize();
    m_new->move(width() - m_new->width() - 16, height() - m_new->height() - 16);
    m_new->raise();
}

void MeasuresPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = sideMargin();
    // Only the sides change; the top and bottom margins stay as the constructor set them for the
    // mode.
    QMargins margins = layout()->contentsMargins();
    margins.setLeft(side);
    margins.setRight(side);
    layout()->setContentsMargins(margins);
    m_progress->setGeometry(0, 0, width(), 3);
    placeNewButton();
}

void MeasuresPage::open(std::optional<Json> row)
{
    if (m_editor)
        return;
    // This has to be worked out before the row is moved into the editor below. A row that was sent
    // is read-only in field mode too, while a new measurement there is editable.
    const bool readOnly = m_options.office || (row && !data::textOrEmpty(*row, "sent_at").isEmpty());
    auto *editor = new MeasureEditor(m_repo, std::move(row), readOnly);
    m_editor = editor;
    const QPointer<MeasuresPage> self(this);
    // The editor is the sender of this signal, so it is hidden at once but deleted later from the
    // event loop. Until then m_editor is still set and open() does nothing.
    connect(editor, &MeasureEditor::closed, this, [self, editor](bool stored) {
        editor->hide();
        editor->deleteLater();
        if (self && stored)
            self->reload();
    });
    // The editor goes with the page: it works on the page's company.
    connect(this, &QObject::destroyed, editor, &QObject::deleteLater);
    shared::coverWindow(this, editor);
}

QCoro::Task<> MeasuresPage::toQuote(Json row)
{
    if (m_busy)
        co_return;
    data::Repo *repo = &m_repo;
    // The shared pointer keeps this catalogue alive for the whole action. A missing one is thrown
    // inside the work, so it is reported the way other failures are.
    const std::shared_ptr<const catalog::Catalog> catalog = m_options.catalog ? m_options.catalog() : nullptr;
    // Shared by the two callbacks: the work fills it in and done reads it afterwards.
    auto made = std::make_shared<MeasurementQuote>();
    // A copy, so the quote is written in one language even if the user switches while it is being
    // made.
    const l10n::S s = l10n::currentS();
    const shared::ActionWork work = [repo, catalog, row, s,
                                     made](shared::ActionScope &scope) -> QCoro::Task<> {
        if (!catalog)
            throw CatalogNotReady("no catalogue to price the measurement with");
        *made = co_await scope.wait(quoteFromMeasurement(*repo, catalog, row, s));
    };
    // The page may be destroyed while the action waits, so the callbacks reach it through this
    // pointer and check it first.
    const QPointer<MeasuresPage> self(this);
    shared::ActionOptions options;
    options.busy = [self](bool busy) {
        if (self)
            self->setBusy(busy);
    };
    // The raw error goes to the log, while the user gets a text in the language current at the
    // time of the failure.
    options.failureText = [](const std::exception &error) {
        qDebug().noquote() << QStringLiteral("MEASURE_QUOTE: ") + QString::fromUtf8(error.what());
        return quoteFailureText(l10n::currentS(), error);
    };
    options.done = [self, made] {
        if (!self)
            return;
        self->reload();
        const l10n::S &s = l10n::currentS();
        shared::showMToast(self, texts::quoteCreated(s));
        // The lines the quote left out stay in sight over the quote that opens next, until closed.
        if (!made->leftOut.isEmpty())
            showLeftOutOfQuote(self, made->leftOut);
        if (self->m_options.onOpenQuote)
            self->m_options.onOpenQuote(made->quoteId);
    };
    co_await shared::runAction(this, work, std::move(options));
}

} // namespace mirovel::features::field
