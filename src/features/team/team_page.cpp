/*
 * Shows a company's members, its open invitations and a table of what each role may do, with
 * controls for those who manage. The loader reads the rows and build() makes the whole content
 * from them; cards are not updated in place. Each change is written through the repo and followed
 * by a reload, so the page shows what is stored. Dialogs are awaited in coroutines, which check
 * afterwards that the page still exists. build() has to set m_otherOwner before it makes the
 * cards, because they read it.
 */
#include "features/team/team_page.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "features/shell/shell_icons.h"
#include "features/team/team_texts.h"
#include "l10n/role_names.h"
#include "l10n/strings_scope.h"
#include "shared/initials.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/m_table.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"
#include "shared/table_page.h"
#include "shared/text_entry.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace mirovel::features::team {

namespace {

using l10n::currentS;

using theme::ColorRole;
using theme::MText;

/** The name a member card shows: the profile's name, else the e-mail's local part. */
QString memberName(const Json &member)
{
    // The name is trimmed, so one of spaces only falls through to the e-mail.
    const Json profile = member.value("profiles", Json());
    const QString name = data::textOrEmpty(profile, "full_name").trimmed();
    if (!name.isEmpty())
        return name;
    // Takes the part before the first "@"; a text without one is kept whole, and an empty one
    // leaves the name empty.
    return data::textOrEmpty(profile, "email").section(QLatin1Char('@'), 0, 0);
}

/** The 44 × 44 avatar of a member card: the owner's on ink, the others' on the sunken ground. */
class MemberAvatar : public QWidget
{
public:
    MemberAvatar(QString initials, bool owner, QWidget *parent)
        : QWidget(parent), m_initials(std::move(initials)), m_owner(owner)
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        p.setPen(Qt::NoPen);
        // The owner's circle is dark, so the letters below switch to the page's ground colour to
        // stay readable on it.
        p.setBrush(m_owner ? c.ink : c.sunken);
        p.drawEllipse(rect());
        shared::drawStyledText(p, rect(), Qt::AlignCenter, m_initials, MText::label(),
                               m_owner ? c.bg : c.ink2);
    }

private:
    QString m_initials;
    bool m_owner;
};

/** The role badge of a member card; an editable one has a stronger border and an expand mark. */
class RoleBadge : public QAbstractButton
{
public:
    RoleBadge(const QString &label, bool owner, bool editable, QWidget *parent)
        : QAbstractButton(parent), m_owner(owner), m_editable(editable)
    {
        setText(label);
        // A badge that cannot be edited is disabled and sends no clicks. It does not look greyed,
        // since paintEvent() picks its colours from m_owner and m_editable alone.
        setEnabled(editable);
        if (editable)
            setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // 24 is the 12 on each side of the text, and an editable badge adds 16 for the mark. A
        // text 60 wide gives 84, or 100 with the mark; then the text ends at 72 and the mark spans
        // 82 to 90.
        return QSize(int(shared::textAdvance(MText::label(), text())) + (m_editable ? 40 : 24), 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Owner comes first: an owner's badge keeps the accent look even when it is editable, and
        // only the mark then shows that it can be tapped.
        p.setPen(QPen(m_owner ? c.accentSoft : m_editable ? c.lineStrong : c.line, 1));
        p.setBrush(m_owner ? c.accentSoft : c.surface);
        p.drawRoundedRect(box, 8, 8);
        const QColor ink = m_owner ? c.accentInk : c.ink;
        shared::drawStyledText(p, QRectF(12, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter,
                               text(), MText::label(), ink);
        if (m_editable) {
            // The expand mark: a small chevron pointing down.
            const QPointF centre(width() - 14, height() / 2.0);
            QPainterPath mark;
            mark.moveTo(centre + QPointF(-4, -2));
            mark.lineTo(centre + QPointF(0, 2));
            mark.lineTo(centre + QPointF(4, -2));
            p.setPen(QPen(c.ink2, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(mark);
        }
    }

private:
    bool m_owner;
    bool m_editable;
};

/** One selectable role in a dialog: its label and hint, the chosen one with a filled mark on the
 *  soft accent inside a 1.5 accent border. */
class RoleTile : public QAbstractButton
{
public:
    RoleTile(const QString &role, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_selected(selected)
    {
        // The invite dialog finds the tile to select by this name, so the prefix and the role key
        // have to stay as they are.
        setObjectName(QStringLiteral("roleTile_") + role);
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        // The wide left margin leaves room for the round mark, which paintEvent() draws from 14 to
        // 30.
        column->setContentsMargins(40, 10, 12, 10);
        column->setSpacing(2);
        auto *label =
            new shared::MLabel(l10n::roleLabel(currentS(), role), MText::label(), ColorRole::ink, this);
        auto *hint =
            new shared::MLabel(texts::roleHint(currentS(), role), MText::bodyS(), ColorRole::ink2, this);
        hint->setWordWrap(true);
        column->addWidget(label);
        column->addWidget(hint);
    }
    bool selected() const { return m_selected; }
    // Changes only this tile. The tiles do not exclude each other, so the caller has to clear the
    // others.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    // The button's own text is empty and the words are in child labels, so the size has to come
    // from the layout.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        const qreal border = m_selected ? 1.5 : 1.0;
        // Inset by half the border, 0.75 when selected and 0.5 otherwise, so that both widths stay
        // inside the tile.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(QPen(m_selected ? c.accent : c.line, border));
        p.setBrush(m_selected ? c.accentSoft : c.surface);
        p.drawRoundedRect(box, 10, 10);
        const QRectF mark(14, 14, 16, 16);
        p.setPen(QPen(m_selected ? c.accent : c.ink3, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            // The filled dot is the 16 wide mark less 4 on each side, so 8 across in the same
            // centre.
            p.drawEllipse(mark.adjusted(4, 4, -4, -4));
        }
    }

private:
    bool m_selected;
};

/** The roles a dialog offers: every role, the owner's only when `withOwner`. */
QStringList offeredRoles(bool withOwner)
{
    // A copy of the full list, so the roles keep its order when the owner is taken out.
    QStringList roles = l10n::roleKeys();
    if (!withOwner)
        roles.removeAll(QStringLiteral("owner"));
    return roles;
}

/** The role tiles of a dialog in one column; a tap calls `chosen` with the role. */
QWidget *roleTiles(const QString &selected, bool withOwner,
                   std::function<void(const QString &, QWidget *)> chosen, QWidget *parent)
{
    // With a null parent the box belongs to nobody until it is handed to a dialog, as pickRole()
    // does.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString &role : offeredRoles(withOwner)) {
        auto *tile = new RoleTile(role, role == selected, box);
        // The tile goes along with the role so that the receiver can find the dialog around it. It
        // is also the context of the connection, which ends with it.
        QObject::connect(tile, &QAbstractButton::clicked, tile, [chosen, role, tile] { chosen(role, tile); });
        column->addWidget(tile);
    }
    return box;
}

} // namespace

// Keeps references to the repo and, by way of the loader, uses it on every reload, so it has to
// outlive the page. Of the web address only the host is kept, for the help text of the invite
// dialog.
TeamPage::TeamPage(data::Repo &repo, const app::Company &company, QWidget *parent, const QString &webAppUrl)
    : QWidget(parent), m_repo(repo), m_company(company), m_webHost(shell::webAppHost(webAppUrl))
{
    setObjectName(QStringLiteral("teamPage"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("teamHeader"));
    // Others get no button at all, which is why setTexts() tests m_addMember.
    if (manages()) {
        m_addMember = new shared::MButton(QString(), shared::MButtonKind::primary);
        m_addMember->setObjectName(QStringLiteral("addMemberButton"));
        m_addMember->setIcon(shell::shellIcon(QStringLiteral("personPlus")));
        m_header->addAction(m_addMember);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // being held.
        connect(m_addMember, &QAbstractButton::clicked, this, [this] { invite(); });
    }
    auto *scroll = new shared::ScrollColumn(this);
    scroll->column()->setContentsMargins(24, 16, 24, 24);
    // Copied out so that the reading function needs only the repo and this flag, not the page.
    const bool manager = manages();
    m_loader = new shared::Loader<TeamData>(
        [&repo, manager]() -> QCoro::Task<TeamData> {
            TeamData data;
            data::Repo::RowsQuery members;
            // Names the fields the cards read, including the embedded profile. One left out here
            // would show as an empty name or e-mail.
            members.select =
                QStringLiteral("role, is_active, user_id, created_at, profiles(full_name, email)");
            members.ascending = true;
            data.members = co_await repo.rows(QStringLiteral("memberships"), members);
            // Only managers read the invitations. For others the list stays empty, so build()
            // leaves out that section.
            if (manager)
                data.invitations = co_await repo.rows(QStringLiteral("invitations"));
            co_return data;
        },
        [this](const TeamData &data, auto) { return build(data); }, scroll->content());
    m_loader->setObjectName(QStringLiteral("teamLoader"));
    scroll->column()->addWidget(m_loader, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(scroll, 1);
    // The header takes new words in place, while everything below it gets its words inside build()
    // and so needs a reload to change language.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        m_loader->reload();
    });
    // The header and the button were made with empty texts; this gives them their first ones.
    setTexts();
}

bool TeamPage::manages() const
{
    return m_company.manages();
}

// The user's own role is a set of bits, tested with a mask, while the member rows carry roles as
// text such as "owner".
bool TeamPage::owns() const
{
    return m_company.role & engine::roles::Owner;
}

// May stay unset: pickRole() tests the function before calling it.
void TeamPage::setOwnRoleChanged(std::function<void()> changed)
{
    m_ownRoleChanged = std::move(changed);
}

void TeamPage::setTexts()
{
    m_header->setTitle(texts::title(currentS()));
    m_header->setSubtitle(texts::subtitle(currentS()));
    if (m_addMember)
        m_addMember->setText(texts::addMember(currentS()));
}

// Runs one change with the usual messages and reloads the page when it is done. An empty `done`
// shows the general saved text. Both parameters are taken by value because callers may drop the
// task, and the coroutine then keeps the only copies.
QCoro::Task<> TeamPage::act(std::function<QCoro::Task<>()> action, QString done)
{
    const QPointer<TeamPage> self(this);
    // Adapts the plain action to the form runAction() takes; the scope is not needed for a change
    // without an answer.
    const shared::ActionWork work = [action](shared::ActionScope &) -> QCoro::Task<> { co_await action(); };
    shared::ActionOptions options{.success = done.isEmpty() ? currentS().saved() : done,
                                  .failureText = shared::genericFailure,
                                  .done = [self] { self->m_loader->reload(); }};
    co_await shared::runAction(this, work, std::move(options));
}

// Called by the loader with each fresh result. The content is made without a parent and returned
// for the loader to place.
QWidget *TeamPage::build(const TeamData &data)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Counts every membership row, so members without access are included.
    auto *membersCaption = new shared::Overline(
        texts::members(currentS()) + QStringLiteral(" · ") + QString::number(data.members.size()), content);
    membersCaption->setObjectName(QStringLiteral("membersCaption"));
    column->addWidget(membersCaption);
    // An owner steps down only while another active owner stays (the service holds the same rule).
    m_otherOwner = std::any_of(data.members.cbegin(), data.members.cend(), [this](const Json &member) {
        // An owner counts only when active and not the user. Two active owners, one of them the
        // user, give true; if the other is inactive it is false, and the user's badge stays fixed.
        // With no known user id every active owner counts as another.
        return data::textOrEmpty(member, "role") == u"owner" && member.value("is_active", false) == true &&
               !(m_repo.userId() && *m_repo.userId() == data::textOrEmpty(member, "user_id"));
    });
    for (const Json &member : data.members)
        column->addWidget(memberCard(member, content));

    // An invitation is open while `accepted_at` is missing or null. Of three rows with one
    // accepted, two are shown and the caption says 2; with none open the whole section is left
    // out.
    Json pending = Json::array();
    for (const Json &invitation : data.invitations)
        if (invitation.value("accepted_at", Json()).is_null())
            pending.push_back(invitation);
    if (!pending.empty()) {
        column->addSpacing(14);
        auto *caption = new shared::Overline(texts::pendingInvitations(currentS()) + QStringLiteral(" · ") +
                                                 QString::number(pending.size()),
                                             content);
        caption->setObjectName(QStringLiteral("invitationsCaption"));
        column->addWidget(caption);
        for (const Json &invitation : pending)
            column->addWidget(invitationRow(invitation, content));
    }

    column->addSpacing(14);
    // The rights table is shown to every member, whether or not they manage.
    column->addWidget(new shared::Overline(texts::matrixCaption(currentS()), content));
    column->addWidget(matrix(content));
    auto *note = new shared::MLabel(texts::matrixNote(currentS()), MText::bodyS(), ColorRole::ink3, content);
    note->setWordWrap(true);
    column->addWidget(note);
    // Takes the spare height, so the cards stay at the top when there are few of them.
    column->addStretch(1);
    return content;
}

namespace {

/** A member's avatar, name (marked when it is the user's own), email and what the role may do. */
QHBoxLayout *identityOf(const Json &member, const QString &name, const QString &role, bool active, bool me,
                        bool owner, QWidget *card)
{
    auto *identity = new QHBoxLayout;
    identity->setSpacing(12);
    // A member with neither name nor e-mail has no initials, and the avatar then shows "?".
    const QString letters = shared::initials(name);
    identity->addWidget(new MemberAvatar(letters.isEmpty() ? QStringLiteral("?") : letters, owner, card), 0,
                        Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *nameLabel =
        new shared::MLabel(name, MText::label(), active ? ColorRole::ink : ColorRole::ink3, card);
    nameLabel->setObjectName(QStringLiteral("memberName"));
    // A long name is cut to the card instead of making the card wider.
    nameLabel->setElided(true);
    nameRow->addWidget(nameLabel);
    if (me) {
        auto *you =
            new shared::MChip(texts::you(currentS()), ColorRole::accentInk, ColorRole::accentSoft, card);
        you->setObjectName(QStringLiteral("memberYou"));
        nameRow->addWidget(you);
    }
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    // The whole address is shown even when the name above is already its local part.
    auto *email = new shared::MLabel(data::textOrEmpty(member.value("profiles", Json()), "email"),
                                     MText::bodyS(), ColorRole::ink3, card);
    email->setElided(true);
    lines->addWidget(email);
    auto *hint = new shared::MLabel(texts::roleHint(currentS(), role), MText::bodyS(), ColorRole::ink2, card);
    hint->setWordWrap(true);
    lines->addWidget(hint);
    // The stretch gives the texts all the width the avatar leaves.
    identity->addLayout(lines, 1);
    return identity;
}

} // namespace

// Makes one of three kinds of card. Managers get role, switch and remove button for others who are
// not owners; an owner beside another active owner gets the role badge alone on the own card; all
// other cards are for reading only.
QWidget *TeamPage::memberCard(const Json &member, QWidget *parent)
{
    const QString role = data::textOrEmpty(member, "role");
    const QString userId = data::textOrEmpty(member, "user_id");
    const QString name = memberName(member);
    const bool active = member.value("is_active", false) == true;
    // Without a known user id no card counts as the user's own.
    const bool me = m_repo.userId() && *m_repo.userId() == userId;
    const bool owner = role == u"owner";
    // Managers cannot change an owner or themselves here, so nobody shuts off their own access
    // with the switch.
    const bool editable = manages() && !owner && !me;
    // The own card of an owner beside another: the role alone, to step down.
    const bool stepsDown = me && owner && owns() && m_otherOwner;
    // Read once, while the card is made, and used both for the outer layout and for the stretch at
    // the end.
    const bool narrow = window() && window()->width() < kNarrowWidth;

    auto *card = new shared::MCard(parent);
    card->setObjectName(QStringLiteral("member_") + userId);
    // The cast gives both branches one type, QBoxLayout, which the conditional operator needs.
    auto *outer = narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(card)) : new QHBoxLayout(card);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(14);

    outer->addLayout(identityOf(member, name, role, active, me, owner, card), 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    const QString label = l10n::roleLabel(currentS(), role);
    // A role key without a label is shown as it is, so the badge is never blank for it.
    auto *badge = new RoleBadge(label.isEmpty() ? role : label, owner, editable || stepsDown, card);
    badge->setObjectName(QStringLiteral("memberRole"));
    controls->addWidget(badge);
    if (editable || stepsDown)
        connect(badge, &QAbstractButton::clicked, this, [this, member, name] { pickRole(member, name); });
    if (editable) {
        auto *access =
            new shared::MLabel(active ? texts::hasAccess(currentS()) : texts::noAccess(currentS()),
                               MText::bodyS(), active ? ColorRole::success : ColorRole::ink3, card);
        access->setObjectName(QStringLiteral("memberAccess"));
        auto *toggle = new shared::MSwitch(card);
        toggle->setObjectName(QStringLiteral("memberSwitch"));
        toggle->setChecked(active);
        // Listens to `clicked`, which setChecked() above does not send, so only a tap writes. The
        // role goes along unchanged because updateMembership() takes role and access together.
        connect(toggle, &QAbstractButton::clicked, this, [this, userId, role](bool on) {
            act([this, userId, role, on]() -> QCoro::Task<> {
                co_await m_repo.updateMembership(userId, role, on);
            });
        });
        auto *remove = new shared::MButton(QString(), shared::MButtonKind::ghost, card);
        remove->setObjectName(QStringLiteral("memberRemove"));
        remove->setIcon(shell::shellIcon(QStringLiteral("trash")));
        remove->setToolTip(texts::removeHint(currentS()));
        connect(remove, &QAbstractButton::clicked, this,
                [this, member, name] { removeMember(member, name); });
        controls->addWidget(access);
        controls->addWidget(toggle);
        controls->addWidget(remove);
    } else if (!active) {
        // A card without the switch has no other place to say that the member is shut out.
        auto *chip = new shared::MChip(texts::noAccess(currentS()), ColorRole::ink3, ColorRole::sunken, card);
        chip->setObjectName(QStringLiteral("memberNoAccess"));
        controls->addWidget(chip);
    }
    // Under the name in the narrow layout, the controls keep to the left.
    if (narrow)
        controls->addStretch(1);
    outer->addLayout(controls);
    return card;
}

QWidget *TeamPage::invitationRow(const Json &invitation, QWidget *parent)
{
    const QString id = data::textOrEmpty(invitation, "id");
    auto *card = new shared::MCard(parent);
    card->setObjectName(QStringLiteral("invitation_") + id);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *address =
        new shared::MLabel(data::textOrEmpty(invitation, "email"), MText::label(), ColorRole::ink, card);
    address->setObjectName(QStringLiteral("inviteAddress"));
    // An address is one word: cut to the card, whole under the pointer, as a member's is.
    address->setElided(true);
    lines->addWidget(address);
    // The text is put together from a lead-in and the role's label, so each translation of the
    // lead-in has to make sense with the role at its end.
    auto *waiting = new shared::MLabel(texts::waitingLine(currentS()) +
                                           l10n::roleLabel(currentS(), data::textOrEmpty(invitation, "role")),
                                       MText::bodyS(), ColorRole::ink3, card);
    waiting->setObjectName(QStringLiteral("inviteWaiting"));
    lines->addWidget(waiting);
    row->addLayout(lines, 1);
    auto *resend = new shared::MButton(texts::sendAgain(currentS()), shared::MButtonKind::secondary, card);
    resend->setObjectName(QStringLiteral("inviteResend"));
    auto *cancel = new shared::MButton(texts::cancelInvite(currentS()), shared::MButtonKind::ghost, card);
    cancel->setObjectName(QStringLiteral("inviteCancel"));
    row->addWidget(resend);
    row->addWidget(cancel);
    connect(resend, &QAbstractButton::clicked, this, [this, id] { resendInvite(id); });
    // The row is deleted, and the reload in act() then takes its card away.
    connect(cancel, &QAbstractButton::clicked, this, [this, id] {
        act([this, id]() -> QCoro::Task<> { co_await m_repo.remove(QStringLiteral("invitations"), id); });
    });
    return card;
}

// Does not go through act(), because the message depends on the answer. The id is taken by value,
// since the card that started this is replaced by the reload.
QCoro::Task<> TeamPage::resendInvite(QString id)
{
    Json params = Json::object();
    params["p_invite"] = id.toStdString();
    data::Repo *repo = &m_repo;
    const shared::ActionWork resending = [this, repo, params](shared::ActionScope &scope) -> QCoro::Task<> {
        const Json answer = co_await scope.wait(repo->rpc(QStringLiteral("resend_invite"), params));
        m_loader->reload();
        // Fields can be read only from an object, so any other answer counts as mail that is not
        // waiting.
        const bool waits = answer.is_object() && answer.value("mail_waits", false) == true;
        shared::showMToast(this, waits ? texts::resentMailWaits(currentS()) : texts::sentAgain(currentS()));
    };
    // No success text here: the work shows its own message, and a second one would follow it.
    shared::ActionOptions options{.failureText = shared::genericFailure};
    co_await shared::runAction(this, resending, std::move(options));
}

QWidget *TeamPage::matrix(QWidget *parent)
{
    // areas() is called twice, so it has to return the same container each time; iterators of two
    // copies would not belong together.
    const std::vector<texts::Area> areas(texts::areas().cbegin(), texts::areas().cend());
    auto *list = new shared::TablePage<texts::Area>(QStringLiteral("rights"), areas, parent);
    list->table()->setObjectName(QStringLiteral("rightsMatrix"));
    // A role column is as wide as the longest head of the three screen languages needs
    // ("ADMINISTRATOR"), so the table scrolls sideways rather than cut a head.
    constexpr int kRoleColumn = 112;
    QList<shared::TableColumn<texts::Area>> columns{
        {.col = {QString(), 3, std::nullopt, false}, .cell = [](const texts::Area &area) {
             return shared::MCell::plain(texts::areaText(currentS(), area.key));
         }}};
    // The head is the first word of the role's label in capitals, so two labels that begin with
    // the same word would look alike. A new role key adds its column by itself.
    for (const QString &role : l10n::roleKeys())
        columns.append({.col = {l10n::roleLabel(currentS(), role).section(QLatin1Char(' '), 0, 0).toUpper(),
                                1, kRoleColumn, false},
                        .cell = [role](const texts::Area &area) {
                            // `role` is captured by value, since the cells are made after the loop
                            // has moved on.
                            return area.roles.contains(role)
                                       ? shared::MCell::plain(QStringLiteral("✓"), ColorRole::success)
                                       : shared::MCell::plain(QStringLiteral("–"), ColorRole::ink3);
                        }});
    list->setColumns(std::move(columns));
    return list;
}

// The member and the name are taken by value: the dialog can stay open while a reload replaces the
// rows and cards they came from.
QCoro::Task<> TeamPage::pickRole(Json member, QString name)
{
    const QString current = data::textOrEmpty(member, "role");
    const QString userId = data::textOrEmpty(member, "user_id");
    const bool me = m_repo.userId() && *m_repo.userId() == userId;
    // Owners make owners; an owner's own dialog offers the roles to step down to.
    auto *body = roleTiles(
        current, owns() && !me,
        [](const QString &role, QWidget *tile) {
            // A tap on a role is the answer, with no button to confirm. The dialog is looked up
            // from the tile because it does not exist yet when the tiles are made.
            if (auto *dialog = shared::MDialog::of(tile))
                dialog->closeWith(role);
        },
        nullptr);
    // The page can be destroyed while the dialog is open, and this pointer is then null.
    const QPointer<TeamPage> self(this);
    const std::optional<QString> chosen = co_await shared::showMDialog<QString>(this, body, name);
    // A closed dialog gives no value and the role already held changes nothing; neither is
    // written.
    if (!self || !chosen || *chosen == current)
        co_return;
    // Passed back as it was, so that changing the role does not also change the access.
    const bool active = member.value("is_active", false) == true;
    const QString role = *chosen;
    // Named first: a function object made inside a co_await expression is destroyed twice by GCC 12.
    // The app reads the user's own role again: what the pages offer follows it at once.
    const std::function<void()> told = me ? m_ownRoleChanged : std::function<void()>();
    // The role is stored before `told` runs. The other way round, the session could read the old
    // role and keep offering its pages. `told` stays empty for other members.
    const std::function<QCoro::Task<>()> change = [this, userId, role, active, told]() -> QCoro::Task<> {
        co_await m_repo.updateMembership(userId, role, active);
        if (told)
            told();
    };
    co_await act(change);
}

// Asks first and removes only on a clear yes. The parameters are copies for the same reason as in
// pickRole().
QCoro::Task<> TeamPage::removeMember(Json member, QString name)
{
    auto *body = new shared::MLabel(texts::removeText(currentS(), name), MText::body(), ColorRole::ink2);
    body->setWordWrap(true);
    auto *cancel = new shared::MButton(currentS().cancel(), shared::MButtonKind::secondary);
    cancel->setObjectName(QStringLiteral("removeCancel"));
    auto *confirm = new shared::MButton(texts::remove(currentS()), shared::MButtonKind::primary);
    confirm->setObjectName(QStringLiteral("removeConfirm"));
    // Each button closes the dialog with its own value. The lambda looks the dialog up on the
    // click, since the button is made before the dialog.
    const auto closeWith = [](shared::MButton *button, bool value) {
        connect(button, &QAbstractButton::clicked, button, [button, value] {
            if (auto *dialog = shared::MDialog::of(button))
                dialog->closeWith(value);
        });
    };
    closeWith(cancel, false);
    closeWith(confirm, true);
    QList<QWidget *> actions;
    actions << cancel << confirm;
    const QString title = texts::removeTitle(currentS());
    const QPointer<TeamPage> self(this);
    const std::optional<bool> yes = co_await shared::showMDialog<bool>(this, body, title, actions);
    // Closing the dialog without a button gives no value and counts as no, like the cancel button.
    if (!self || !yes || !*yes)
        co_return;
    const QString userId = data::textOrEmpty(member, "user_id");
    const std::function<QCoro::Task<>()> removal = [this, userId]() -> QCoro::Task<> {
        co_await m_repo.removeMember(userId);
    };
    // Replaces the general saved text that act() would show for an empty one.
    const QString done = texts::removed(currentS());
    co_await act(removal, done);
}

// Collects an address and a role in a dialog, checks the address after it closes and then asks the
// service to invite. The message shown depends on the service's answer.
QCoro::Task<> TeamPage::invite()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new shared::MLabel(currentS().email(), MText::label(), ColorRole::ink2, body));
    auto *email = new QLineEdit(body);
    email->setObjectName(QStringLiteral("inviteEmail"));
    email->setPlaceholderText(currentS().emailExample());
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    shared::limitText(email, engine::textBounds::name);
    column->addWidget(email);
    column->addWidget(shared::limitNote(email, body));
    // Shared by the tiles, which write it, and the send button, which reads it. The starting value
    // has to be one of the role keys, or no tile would be selected at first; the owner's role is
    // not offered here.
    auto chosen = std::make_shared<QString>(QStringLiteral("field"));
    column->addWidget(roleTiles(
        *chosen, false,
        [chosen, body](const QString &role, QWidget *) {
            *chosen = role;
            // Sets every tile, not just the tapped one, so exactly the one whose name fits the
            // role is left selected.
            for (auto *tile : body->findChildren<RoleTile *>())
                tile->setSelected(tile->objectName() == QStringLiteral("roleTile_") + role);
        },
        body));
    auto *help =
        new shared::MLabel(texts::inviteHelp(currentS(), m_webHost), MText::bodyS(), ColorRole::ink3, body);
    help->setObjectName(QStringLiteral("inviteHelp"));
    help->setWordWrap(true);
    column->addWidget(help);
    column->addStretch(1); // room the dialog gives beyond the content stays below it
    auto *send = new shared::MButton(texts::invite(currentS()), shared::MButtonKind::accent);
    send->setObjectName(QStringLiteral("inviteSend"));
    // The texts are copied into the result on the click, so nothing has to be read from the
    // widgets once the dialog is gone.
    connect(send, &QAbstractButton::clicked, send, [send, email, chosen] {
        if (auto *dialog = shared::MDialog::of(send))
            dialog->closeWith(InviteChoice{email->text(), *chosen});
    });
    // Runs when control is back in the event loop, after the dialog has been put up. With the
    // field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, email, [email] { email->setFocus(); });
    QList<QWidget *> actions;
    actions << send;
    const QString title = texts::inviteTitle(currentS());

    const QPointer<TeamPage> self(this);
    const std::optional<InviteChoice> choice =
        co_await shared::showMDialog<InviteChoice>(this, body, title, actions);
    if (!self || !choice)
        co_return;
    // Cleaned before the check, so spaces around a pasted address do not make it invalid, and it
    // is sent in lower case.
    const QString address = choice->email.trimmed().toLower();
    // The dialog is closed by now, so a bad address is reported in a toast and no request is sent.
    if (!shared::isMailAddress(address)) {
        shared::showMToast(this, currentS().emailInvalid(), true);
        co_return;
    }
    Json params = Json::object();
    params["p_company"] = m_repo.companyId().toStdString();
    params["p_email"] = address.toStdString();
    params["p_role"] = choice->role.toStdString();
    data::Repo *repo = &m_repo;
    // Holds the parameters and the address by value, as it uses them again after the wait for the
    // service.
    const shared::ActionWork inviting = [this, repo, params,
                                         address](shared::ActionScope &scope) -> QCoro::Task<> {
        const Json answer = co_await scope.wait(repo->rpc(QStringLiteral("invite_member"), params));
        m_loader->reload();
        // The first true flag decides, in the order joined, emailed, waiting: an answer with both
        // `joined` and `emailed` shows the joined text. If none is true, or the answer is not an
        // object, the user is told that no mail was sent.
        const bool joined = answer.is_object() && answer.value("joined", false) == true;
        const bool emailed = answer.is_object() && answer.value("emailed", false) == true;
        const bool waits = answer.is_object() && answer.value("mail_waits", false) == true;
        const QString role = QString::fromStdString(params.value("p_role", std::string()));
        shared::showMToast(this,
                           joined    ? texts::joined(currentS())
                           : emailed ? texts::emailed(currentS(), address)
                           : waits ? texts::mailWaits(currentS(), address, l10n::roleLabel(currentS(), role))
                                   : texts::notEmailed(currentS()));
    };
    // Only the failure text is set, since the work above shows the message for success itself.
    shared::ActionOptions options{.failureText = shared::genericFailure};
    co_await shared::runAction(this, inviting, std::move(options));
}

} // namespace mirovel::features::team
