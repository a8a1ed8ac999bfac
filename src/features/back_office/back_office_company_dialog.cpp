/*
 * Builds the body of a company's dialog: a header with actions above five tabs. The header and the
 * summary need only the row passed in and show at once, while the other tabs hold spinners until
 * load() has its answer, after which fill() swaps in their pages or fail() replaces everything by
 * a message. Actions that need the page go through closeThen(), which closes the dialog with a
 * callback that showCompanyDetail() then runs. The dialog or the page may be gone after a wait, so
 * both are watched through QPointer.
 */
#include "features/back_office/back_office_company_dialog.h"

#include "data/operator_calls.h"
#include "data/row_reading.h"
#include "features/back_office/back_office_avatar.h"
#include "features/back_office/back_office_device.h"
#include "features/back_office/back_office_icons.h"
#include "features/back_office/back_office_one_line.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_tiles.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "l10n/role_names.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_tabs.h"
#include "shared/spinner.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

// Singular and plural give the same word, so "quote" and "quotes" are both "Ofertë". The match is
// exact, and an unknown entity comes back as it was stored.
QString adminEntityName(const QString &entity)
{
    static const QList<std::pair<QStringList, QString>> names{
        {{QStringLiteral("quote"), QStringLiteral("quotes")}, QStringLiteral("Ofertë")},
        {{QStringLiteral("order"), QStringLiteral("orders")}, QStringLiteral("Porosi")},
        {{QStringLiteral("invoice"), QStringLiteral("invoices")}, QStringLiteral("Faturë")},
        {{QStringLiteral("customer"), QStringLiteral("customers")}, QStringLiteral("Klient")},
        {{QStringLiteral("payment"), QStringLiteral("payments")}, QStringLiteral("Pagesë")},
    };
    for (const auto &[keys, name] : names)
        if (keys.contains(entity))
            return name;
    return entity;
}

// Looks the action up as adminEntityName() does: "create", "created" and "insert" all give
// "krijuar", and an action outside the table is returned unchanged.
QString adminActionName(const QString &action)
{
    static const QList<std::pair<QStringList, QString>> names{
        {{QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("insert")},
         QStringLiteral("krijuar")},
        {{QStringLiteral("update"), QStringLiteral("updated")}, QStringLiteral("ndryshuar")},
        {{QStringLiteral("delete"), QStringLiteral("deleted")}, QStringLiteral("fshirë")},
        {{QStringLiteral("send"), QStringLiteral("sent")}, QStringLiteral("dërguar")},
    };
    for (const auto &[keys, name] : names)
        if (keys.contains(action))
            return name;
    return action;
}

QString adminRoleName(const Json &role)
{
    // A role that is null or not text has no key to look up and is shown as a dash.
    if (!role.is_string())
        return QStringLiteral("–");
    const QString key = adminText(role);
    // The back office speaks Albanian whatever the operator's language.
    static const l10n::S albanian(l10n::Lang::sq);
    const QString label = l10n::roleLabel(albanian, key);
    // A key without a label is shown itself, so a role unknown to the translations stays readable.
    return label.isEmpty() ? key : label;
}

namespace {

constexpr int kDialogWidth = 900;
// "{name}" is ordinary text here and no QString::arg marker; it is handed on to the page's email()
// as it stands.
const QString kGreeting = QStringLiteral("Përshëndetje {name},\n\n");

/** The icon of a stored entity: a quote sheet, a stock box, a receipt, a person, else a bolt. */
QIcon entityIcon(const QString &entity)
{
    // Accepts singular and plural like adminEntityName(). The two lists differ in one point:
    // payments have a word there but no icon here, so they get the bolt.
    if (entity == u"quote" || entity == u"quotes")
        return shell::shellIcon(QStringLiteral("quote"));
    if (entity == u"order" || entity == u"orders")
        return shell::shellIcon(QStringLiteral("box"));
    if (entity == u"invoice" || entity == u"invoices")
        return adminIcon(AdminIcon::receipt);
    if (entity == u"customer" || entity == u"customers")
        return shared::kitIcon(shared::KitIcon::person);
    return adminIcon(AdminIcon::bolt);
}

/** A muted icon drawn at 18 pixels. */
class MutedIcon : public QWidget
{
public:
    MutedIcon(const QIcon &icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The 18-pixel icon sits one pixel in from the edges of the 20-pixel widget. It is tinted
        // while painting, so the colour and the pixel ratio are those of the moment.
        painter.drawPixmap(1, 1,
                           shared::tintedIcon(m_icon, 18, theme::Theme::colors().ink3, devicePixelRatioF()));
    }

private:
    QIcon m_icon;
};

/** One entry of the logins, AI and activity lists: a muted icon, the title over the subtitle, the
 *  time at the right, a thin line under it. */
class Entry : public QWidget
{
public:
    // The parent may be null: the lists below create entries without one, and entries() adopts
    // them.
    Entry(const QIcon &icon, const QString &title, const QString &subtitle, const QString &time,
          QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        // The bottom margin is one pixel larger than the top one to leave room for the line that
        // paintEvent() draws there.
        row->setContentsMargins(4, 8, 4, 9);
        row->setSpacing(12);
        row->addWidget(new MutedIcon(icon, this), 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *head = new AdminOneLine(title, MText::body(), ColorRole::ink, this);
        head->setObjectName(QStringLiteral("entryTitle"));
        lines->addWidget(head);
        // Without a subtitle no label is made, so the title is centred on the icon instead of
        // standing over an empty line.
        if (!subtitle.isEmpty()) {
            auto *under = new AdminOneLine(subtitle, MText::bodyS(), ColorRole::ink3, this);
            under->setObjectName(QStringLiteral("entrySubtitle"));
            lines->addWidget(under);
        }
        // The stretch gives the texts the spare width, while the time keeps the width it needs at
        // the right edge.
        row->addLayout(lines, 1);
        auto *when = new shared::MLabel(time, MText::numS(), ColorRole::ink2, this);
        when->setObjectName(QStringLiteral("entryTime"));
        row->addWidget(when, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), theme::Theme::colors().line);
    }
};

/** A scrolling page of a tab, on the dialog's own card. */
class TabPage : public QScrollArea
{
public:
    explicit TabPage(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        m_content = new QWidget;
        m_column = new QVBoxLayout(m_content);
        m_column->setContentsMargins(0, 14, 8, 8);
        m_column->setSpacing(0);
        // The stretch takes the spare height and so keeps a short page at the top. add() counts on
        // it being the last item.
        m_column->addStretch(1);
        setWidget(m_content);
        // The scroll area fills what it holds; the page stands on the dialog's card instead.
        m_content->setAutoFillBackground(false);
    }

    /** Adds a widget above the page's closing stretch. */
    void add(QWidget *widget)
    {
        // Widgets arrive here without a parent, from note() or entries() for example; from now on
        // the page's content owns them.
        widget->setParent(m_content);
        // The last position is the stretch. With one widget present the count is 2, so the next
        // goes in at 1, and the page shows widgets in the order they were added.
        m_column->insertWidget(m_column->count() - 1, widget);
    }

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
};

// The label has no parent until it is handed to TabPage::add(), so a caller that does not add it
// must delete it.
shared::MLabel *note(const QString &text, const char *name = "tabEmpty")
{
    auto *label = new shared::MLabel(text, MText::body(), ColorRole::ink3);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

shared::MLabel *caption(const QString &text)
{
    auto *label = new shared::MLabel(text, MText::label(), ColorRole::ink2);
    label->setContentsMargins(0, 0, 0, 6);
    return label;
}

/** Entries numbered in a list that carries the object name. */
QWidget *entries(const char *name, const QList<Entry *> &list)
{
    auto *box = new QWidget;
    box->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The numbering starts at 0 in every list. The logins tab has two lists, so an entry is
    // identified by its list's object name together with its own.
    for (int i = 0; i < list.size(); ++i) {
        list[i]->setParent(box);
        list[i]->setObjectName(QStringLiteral("entry_%1").arg(i));
        column->addWidget(list[i]);
    }
    return box;
}

} // namespace

// The order matters: header() and summary() read m_company, which the initialiser list has set,
// and summary() is put into the stack as its first page.
CompanyDetail::CompanyDetail(AdminPage &page, Json company, QWidget *parent)
    : QWidget(parent), m_page(&page), m_company(std::move(company))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(header());
    m_tabs = new shared::MTabs({QStringLiteral("Përmbledhje"), QStringLiteral("Njerëzit"),
                                QStringLiteral("Kyçjet"), QStringLiteral("AI"), QStringLiteral("Aktiviteti")},
                               0, this);
    m_tabs->setObjectName(QStringLiteral("companyTabs"));
    column->addWidget(m_tabs);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(summary());
    // The pages take positions 1 to 4 in the order of the tab titles. fill() replaces them by
    // these positions, so a new tab has to be added in the titles, in this loop and there.
    for (int i = 1; i < 5; ++i) {
        // Until the detail answers: a spinner in every tab but the summary, which needs the row alone.
        auto *waiting = new QWidget(m_stack);
        auto *centre = new QVBoxLayout(waiting);
        auto *spinner = new shared::Spinner(24, 2.5, ColorRole::accent, waiting);
        spinner->setObjectName(QStringLiteral("tabSpinner_%1").arg(i));
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        m_stack->addWidget(waiting);
    }
    column->addWidget(m_stack, 1);
    connect(m_tabs, &shared::MTabs::changed, this, &CompanyDetail::showTab);
    // A QCoro task starts running at the call, not when awaited, so the stack must be complete
    // before this line.
    load();
}

// Sets the tab bar as well as the page, so a call from code leaves both on the same tab, just as a
// click does.
void CompanyDetail::showTab(int index)
{
    m_tabs->setIndex(index);
    // After fail() the stack holds a single label. QStackedWidget ignores an index it does not
    // have, so the message stays visible whichever tab is chosen.
    m_stack->setCurrentIndex(index);
}

QSize CompanyDetail::sizeHint() const
{
    // The dialog asks for the height it should have: the one set when it was shown.
    const QSize natural = QWidget::sizeHint();
    // The minimum height is 0 until showEvent() fixes it; up to then the natural size applies.
    return minimumHeight() > 0 ? QSize(natural.width(), minimumHeight()) : natural;
}

int CompanyDetail::tab() const
{
    return m_tabs->index();
}

// The sizes are set here and not in the constructor because the body is created without a parent
// and has no dialog around it at that point.
void CompanyDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // As wide as the window allows up to 900, 86 % of its height.
    if (shared::MDialog *dialog = shared::MDialog::of(this)) {
        // A host 1000 pixels high gives 860 - 48 = 812. One of 250 would give 215 - 48 = 167, so
        // the floor of 200 applies.
        if (QWidget *host = dialog->parentWidget())
            setFixedHeight(std::max(200, int(host->height() * 0.86) - 48));
        dialog->setCardWidth(kDialogWidth);
    }
}

// Fetches the detail and ends in exactly one of fill() or fail(), unless the widget has gone in
// the meantime. Errors become text here, since the constructor drops the task and would not see an
// exception.
QCoro::Task<> CompanyDetail::load()
{
    // The dialog can be closed while the call is under way. Between the wait and the check of self
    // no member may be touched, and the catch block keeps to locals for that reason.
    QPointer<CompanyDetail> self(this);
    data::OperatorCalls &calls = m_page->calls();
    // The JSON library stores std::string, hence the conversion of the id.
    const Json params{{"p_company", data::textOrEmpty(m_company, "id").toStdString()}};
    Json detail;
    QString failure;
    try {
        detail = co_await calls.call(QStringLiteral("admin_company_detail"), params);
    } catch (const std::exception &error) {
        failure = shared::errorText(l10n::currentS(), error);
    }
    // The widget was deleted during the wait, so there is nothing left to fill.
    if (!self)
        co_return;
    // An answer that is not an object is treated as a failure, so fill() can rely on getting an
    // object.
    if (failure.isEmpty() && !detail.is_object())
        failure = QStringLiteral("Përgjigje e papritur");
    if (!failure.isEmpty())
        fail(failure);
    else
        fill(detail);
}

// Replaces all the pages, the summary included, by one text. The header stays, so its actions and
// the close button still work.
void CompanyDetail::fail(const QString &text)
{
    auto *label = new shared::MLabel(text, MText::body(), ColorRole::ink3, this);
    label->setObjectName(QStringLiteral("companyFailure"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setContentsMargins(0, 14, 0, 0);
    // The first page is taken until none is left, because removing one shifts the others down.
    // removeWidget() only takes a page out of the stack; deleteLater() is what frees it.
    while (m_stack->count() > 0) {
        QWidget *old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    // The first widget put into an empty stack becomes the current one, so the text shows without
    // a further call.
    m_stack->addWidget(label);
}

void CompanyDetail::fill(const Json &detail)
{
    // Remembered first, because inserting and removing pages can move the current index.
    const int shown = m_stack->currentIndex();
    // The order must be that of tabs 1 to 4. The summary at position 0 is not rebuilt, as it does
    // not depend on the detail.
    const QList<QWidget *> pages{members(detail), logins(detail), ai(detail), activity(detail)};
    for (int i = 0; i < pages.size(); ++i) {
        QWidget *old = m_stack->widget(i + 1);
        // The new page goes in before its spinner, which moves up by one and is then removed. For
        // i = 0 the page lands at 1 and the spinner at 2; once that is out, the next spinner is at
        // 2 again, where the next round looks for it.
        m_stack->insertWidget(i + 1, pages[i]);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    // Brings back the tab the operator had open, who may have switched while the spinners were
    // showing.
    m_stack->setCurrentIndex(shown);
}

// Hands the action to the dialog as its result instead of running it here; showCompanyDetail()
// receives and runs it. Outside a dialog nothing happens and the action is dropped.
void CompanyDetail::closeThen(After after)
{
    if (shared::MDialog *dialog = shared::MDialog::of(this))
        dialog->closeWith(std::move(after));
}

QWidget *CompanyDetail::header()
{
    const QString name = data::textOrEmpty(m_company, "name");
    const QString owner = data::textOrEmpty(m_company, "owner_email");
    const QString id = data::textOrEmpty(m_company, "id");
    const bool suspended = data::textOrEmpty(m_company, "status") == u"suspended";
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AdminAvatar(name, 44, bar));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *heading = new AdminOneLine(name, MText::headingM(), ColorRole::ink, bar);
    heading->setObjectName(QStringLiteral("companyName"));
    titles->addWidget(heading);
    auto *address = new AdminOneLine(owner, MText::bodyS(), ColorRole::ink3, bar);
    address->setObjectName(QStringLiteral("companyOwner"));
    titles->addWidget(address);
    row->addLayout(titles, 1);

    // The callbacks run after the dialog has closed, when this widget may be gone. They therefore
    // capture the guarded page and copies of the texts, and leave out this.
    QPointer<AdminPage> page = m_page;
    QToolButton *mail = adminIconButton("companyMail", shared::kitIcon(shared::KitIcon::mail),
                                        QStringLiteral("E-mail pronarit"), bar);
    // Without an owner's address there is nobody to write to. The push below goes by company id
    // and needs no such check.
    mail->setEnabled(!owner.isEmpty());
    // Two steps: the click closes the dialog, and the inner function, run later, opens the mail
    // for the owner with "company:" and the name as its audience.
    connect(mail, &QToolButton::clicked, this, [this, page, owner, name] {
        closeThen([page, owner, name] {
            if (page)
                page->email({owner}, QStringLiteral("company:") + name, kGreeting,
                            MailTexts{QStringLiteral("Mirovel · ") + name});
        });
    });
    row->addWidget(mail);
    QToolButton *push = adminIconButton("companyPush", shell::shellIcon(QStringLiteral("bell")),
                                        QStringLiteral("Push ekipit"), bar);
    connect(push, &QToolButton::clicked, this, [this, page, id, name] {
        closeThen([page, id, name] {
            if (page)
                page->push({id}, QStringLiteral("company:") + name);
        });
    });
    row->addWidget(push);
    QToolButton *more = adminIconButton("companyMenu", adminIcon(AdminIcon::menu), QString(), bar);
    more->setPopupMode(QToolButton::InstantPopup);
    // An InstantPopup button gets a small arrow from the style; this hides it so that the icon
    // stands alone like its neighbours.
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // Parented to the button because setMenu() does not take ownership.
    auto *menu = new QMenu(more);
    QAction *status = menu->addAction(suspended ? QStringLiteral("Aktivizo kompaninë")
                                                : QStringLiteral("Pezullo kompaninë"));
    status->setObjectName(QStringLiteral("companyStatus"));
    // A copy for the callback, which must not reach into m_company once the dialog is closed.
    const Json company = m_company;
    // Asks for the opposite of the status read when the header was built: a suspended company
    // becomes active, one with another status suspended.
    connect(status, &QAction::triggered, this, [this, page, company, suspended] {
        closeThen([page, company, suspended] {
            if (page)
                page->setCompanyStatus(company,
                                       suspended ? QStringLiteral("active") : QStringLiteral("suspended"));
        });
    });
    more->setMenu(menu);
    row->addWidget(more);
    QToolButton *close =
        adminIconButton("companyClose", shared::kitIcon(shared::KitIcon::close), QString(), bar);
    // Rejecting closes the dialog without handing over an action.
    connect(close, &QToolButton::clicked, this, [this] {
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->reject();
    });
    row->addWidget(close);
    return bar;
}

// Uses the row from the list alone, so this tab is complete before the detail arrives and needs no
// spinner.
QWidget *CompanyDetail::summary()
{
    auto *page = new TabPage(this);
    auto *tiles = new QWidget;
    auto *flow = new shared::FlowLayout(10, 10, false, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto count = [this](const char *key) {
        return QString::number(adminInt(adminField(m_company, key)));
    };
    const QList<std::pair<QString, QString>> figures{
        {QStringLiteral("Oferta"), count("quotes")},
        {QStringLiteral("Vlera e ofertave"), shared::euro(adminReal(adminField(m_company, "quoted")), 0)},
        {QStringLiteral("Porosi"), count("orders")},
        {QStringLiteral("Fatura"), count("invoices")},
        {QStringLiteral("Klientë"), count("customers")},
        {QStringLiteral("Të ardhura"), shared::euro(adminReal(adminField(m_company, "revenue")), 2)},
    };
    for (int i = 0; i < figures.size(); ++i) {
        auto *mini = new AdminMini(figures[i].first, figures[i].second, tiles);
        mini->setObjectName(QStringLiteral("summaryMini_%1").arg(i));
        flow->addWidget(mini);
    }
    page->add(tiles);
    const QDateTime now = m_page->now();
    // Applied to the city and the phone separately, so a company without a city still shows "–"
    // followed by its phone number.
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("–") : text; };
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("Pronari"), orDash(data::textOrEmpty(m_company, "owner_email"))},
        {QStringLiteral("Qyteti · tel."), orDash(data::textOrEmpty(m_company, "city")) +
                                              QStringLiteral(" · ") +
                                              orDash(data::textOrEmpty(m_company, "phone"))},
        {QStringLiteral("Regjistruar"), adminStamp(adminTime(adminField(m_company, "created_at")), now)},
        {QStringLiteral("Kyçja e fundit"), adminStamp(adminTime(adminField(m_company, "last_sign_in")), now)},
        {QStringLiteral("Aktiviteti i fundit"),
         adminStamp(adminTime(adminField(m_company, "last_activity")), now)},
    };
    auto *facts = new QWidget;
    auto *stack = new QVBoxLayout(facts);
    stack->setContentsMargins(0, 16, 0, 0);
    stack->setSpacing(8);
    for (int i = 0; i < lines.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *label = new shared::MLabel(lines[i].first, MText::bodyS(), ColorRole::ink3, facts);
        // Every line has a layout of its own, so the fixed width is what makes the values start at
        // the same place.
        label->setFixedWidth(140);
        row->addWidget(label);
        auto *value = new shared::MLabel(lines[i].second, MText::body(), ColorRole::ink, facts);
        value->setObjectName(QStringLiteral("summaryLine_%1").arg(i));
        // Lets the operator select and copy an address or a phone number.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        row->addWidget(value, 1);
        stack->addLayout(row);
    }
    page->add(facts);
    return page;
}

// Builds one line per member: the avatar, name and facts on the left, the times on the right, and
// a mail button. The TabPage gets the finished list in one piece, or a note when there are no
// members.
QWidget *CompanyDetail::members(const Json &detail)
{
    auto *page = new TabPage(m_stack);
    const QList<Json> rows = adminList(adminField(detail, "members"));
    if (rows.isEmpty()) {
        page->add(note(QStringLiteral("Asnjë anëtar.")));
        return page;
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("members"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QDateTime now = m_page->now();
    QPointer<AdminPage> target = m_page;
    for (int i = 0; i < rows.size(); ++i) {
        const Json &member = rows[i];
        // Trimmed, so a name of blanks counts as none; the avatar and the title then fall back to
        // the address.
        const QString name = data::textOrEmpty(member, "name").trimmed();
        const QString email = data::textOrEmpty(member, "email");
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("member_%1").arg(i));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(12);
        row->addWidget(new AdminAvatar(name.isEmpty() ? email : name, 34, line));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *who = new AdminOneLine(name.isEmpty() ? email : name + QStringLiteral(" · ") + email,
                                     MText::weight(MText::body(), 500), ColorRole::ink, line);
        who->setObjectName(QStringLiteral("memberWho"));
        texts->addWidget(who);
        QString facts = adminRoleName(adminField(member, "role"));
        // Anything but a JSON true, null included, marks the member as inactive.
        if (adminField(member, "is_active") != Json(true))
            facts += QStringLiteral(" · joaktiv");
        facts += QStringLiteral(" · %1 hapje").arg(adminInt(adminField(member, "opens")));
        // The AI cost is mentioned only when it is above 0, so members who caused none have a
        // shorter line.
        const double cost = adminReal(adminField(member, "ai_cost"));
        if (cost > 0)
            facts += QStringLiteral(" · AI ") + adminDollars(cost, 3);
        auto *about = new AdminOneLine(facts, MText::bodyS(), ColorRole::ink3, line);
        about->setObjectName(QStringLiteral("memberFacts"));
        texts->addWidget(about);
        row->addLayout(texts, 1);
        auto *times = new QVBoxLayout;
        times->setSpacing(2);
        std::optional<QDateTime> seen = adminTime(adminField(member, "last_open"));
        // The last opening of the app comes first; the last sign-in is used only when there is no
        // readable opening.
        if (!seen)
            seen = adminTime(adminField(member, "last_sign_in_at"));
        auto *last = new shared::MLabel(adminStamp(seen, now), MText::numS(), ColorRole::ink2, line);
        last->setAlignment(Qt::AlignRight);
        times->addWidget(last);
        auto *since = new shared::MLabel(QStringLiteral("anëtar që ") +
                                             adminDate(adminTime(adminField(member, "joined"))),
                                         MText::bodyS(), ColorRole::ink3, line);
        since->setAlignment(Qt::AlignRight);
        times->addWidget(since);
        row->addLayout(times);
        QToolButton *mail = adminIconButton("memberMail", shared::kitIcon(shared::KitIcon::mail),
                                            QStringLiteral("E-mail"), line);
        mail->setIconSize(QSize(16, 16));
        // The address is captured by value, since the rows it came from are local to this method
        // and are gone when the button is clicked.
        connect(mail, &QToolButton::clicked, this, [this, target, email] {
            closeThen([target, email] {
                if (target)
                    target->email({email}, QStringLiteral("user"), kGreeting);
            });
        });
        row->addWidget(mail);
        column->addWidget(line);
    }
    page->add(list);
    return page;
}

// Shows two lists one under the other, app openings and then sign-in sessions. Either can be empty
// without affecting the other, as each has its own note.
QWidget *CompanyDetail::logins(const Json &detail)
{
    auto *page = new TabPage(m_stack);
    const QDateTime now = m_page->now();
    page->add(caption(QStringLiteral("Hapjet e aplikacionit")));
    const QList<Json> opens = adminList(adminField(detail, "opens"));
    if (opens.isEmpty()) {
        page->add(note(QStringLiteral("Ende asnjë hapje e regjistruar.")));
    } else {
        QList<Entry *> list;
        for (const Json &open : opens) {
            const QString platform = data::textOrEmpty(open, "platform");
            const QString agent = data::textOrEmpty(open, "user_agent");
            QString device = adminDevice(platform, agent);
            const QString version = data::textOrEmpty(open, "app_version");
            // The version is left out when it is empty, so no bare "v" appears after the device.
            if (!version.isEmpty())
                device += QStringLiteral(" · v") + version;
            list << new Entry(adminDeviceIcon(adminDeviceKind(platform, agent)),
                              data::textOrEmpty(open, "email"), device,
                              adminStamp(adminTime(adminField(open, "created_at")), now), nullptr);
        }
        page->add(entries("opensList", list));
    }
    // The page's column has no spacing, so the distance between the two lists is a widget of fixed
    // height.
    auto *gap = new QWidget;
    gap->setFixedHeight(20);
    page->add(gap);
    page->add(caption(QStringLiteral("Seancat e hyrjes (pajisje · IP)")));
    const QList<Json> sessions = adminList(adminField(detail, "sessions"));
    if (sessions.isEmpty()) {
        page->add(note(QStringLiteral("Asnjë seancë aktive.")));
    } else {
        QList<Entry *> list;
        for (const Json &session : sessions) {
            const QString agent = data::textOrEmpty(session, "user_agent");
            QString ip = data::textOrEmpty(session, "ip");
            if (ip.isEmpty())
                ip = QStringLiteral("–");
            // A session is described from its user agent alone, hence the empty platform. Its
            // start goes into the subtitle, while the time at the right is when it was last
            // updated.
            list << new Entry(
                adminDeviceIcon(adminDeviceKind(QString(), agent)), data::textOrEmpty(session, "email"),
                adminDevice(QString(), agent) + QStringLiteral(" · IP ") + ip + QStringLiteral(" · nisur ") +
                    adminStamp(adminTime(adminField(session, "created_at")), now),
                adminStamp(adminTime(adminField(session, "updated_at")), now), nullptr);
        }
        page->add(entries("sessionsList", list));
    }
    return page;
}

// Adds up the costs for the tiles and then lists the readings, one entry per row.
QWidget *CompanyDetail::ai(const Json &detail)
{
    auto *page = new TabPage(m_stack);
    const QList<Json> rows = adminList(adminField(detail, "ai"));
    double sum = 0;
    for (const Json &row : rows)
        sum += adminReal(adminField(row, "cost_usd"));
    auto *tiles = new QWidget;
    auto *flow = new shared::FlowLayout(10, 10, false, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    // Made before the test for an empty list, so the tiles also appear without readings; the
    // average is then asked for with a sum and a count of 0.
    const QList<std::pair<QString, QString>> figures{
        {QStringLiteral("Lexime me AI"), QString::number(rows.size())},
        {QStringLiteral("Kosto"), adminDollars(sum, 3)},
        {QStringLiteral("Mesatarja"), adminAverageCents(sum, rows.size())},
    };
    for (int i = 0; i < figures.size(); ++i) {
        auto *mini = new AdminMini(figures[i].first, figures[i].second, tiles);
        mini->setObjectName(QStringLiteral("aiMini_%1").arg(i));
        flow->addWidget(mini);
    }
    page->add(tiles);
    auto *gap = new QWidget;
    gap->setFixedHeight(12);
    page->add(gap);
    if (rows.isEmpty()) {
        page->add(note(QStringLiteral("Ende asnjë lexim me AI.")));
        return page;
    }
    const QDateTime now = m_page->now();
    QList<Entry *> list;
    for (const Json &row : rows) {
        QString email = data::textOrEmpty(row, "email");
        if (email.isEmpty())
            email = QStringLiteral("–");
        // Feature and model go in through a single arg() call, so a "%2" inside the feature is not
        // mistaken for the model's place. The two token counts follow as %3 and %4.
        list << new Entry(
            shell::shellIcon(QStringLiteral("sparkle")),
            email + QStringLiteral(" · ") + adminDollars(adminReal(adminField(row, "cost_usd")), 4),
            QStringLiteral("%1 · %2 · %3 → %4")
                .arg(data::textOrEmpty(row, "feature"), data::textOrEmpty(row, "model"))
                .arg(adminInt(adminField(row, "input_tokens")))
                .arg(adminCount(adminInt(adminField(row, "output_tokens")), l10n::nouns::tokens)),
            adminStamp(adminTime(adminField(row, "created_at")), now), nullptr);
    }
    page->add(entries("aiList", list));
    return page;
}

// Turns stored entity and action keys into a title, so "quote" with "sent" reads "Ofertë ·
// dërguar". An unknown entity keeps its key and gets the bolt, and an entry without an address has
// no second line.
QWidget *CompanyDetail::activity(const Json &detail)
{
    auto *page = new TabPage(m_stack);
    const QList<Json> rows = adminList(adminField(detail, "activity"));
    if (rows.isEmpty()) {
        page->add(note(QStringLiteral("Ende asnjë aktivitet.")));
        return page;
    }
    const QDateTime now = m_page->now();
    QList<Entry *> list;
    for (const Json &row : rows) {
        const QString entity = data::textOrEmpty(row, "entity");
        list << new Entry(entityIcon(entity),
                          adminEntityName(entity) + QStringLiteral(" · ") +
                              adminActionName(data::textOrEmpty(row, "action")),
                          data::textOrEmpty(row, "email"),
                          adminStamp(adminTime(adminField(row, "created_at")), now), nullptr);
    }
    page->add(entries("activityList", list));
    return page;
}

// Takes the company by value, because a coroutine would otherwise hold a reference that may end
// before the dialog does.
QCoro::Task<> showCompanyDetail(AdminPage &page, Json company)
{
    QPointer<AdminPage> self(&page);
    // Created without a parent; it gets one when the dialog takes it in.
    auto *body = new CompanyDetail(page, std::move(company));
    // Waits until the dialog is closed. The result is empty when it was closed without an action.
    const std::optional<CompanyDetail::After> after =
        co_await shared::showMDialog<CompanyDetail::After>(&page, body, QString());
    // Runs the action only if the page still exists, the dialog returned something and that
    // function is not empty; calling an empty std::function would throw.
    if (self && after && *after)
        (*after)();
}

} // namespace mirovel::features::back_office
