/*
 * Holds the frame around the catalogue's tabs: header buttons, tab strip, import progress row and
 * a scrolled body. A change of tab, language or catalogue rebuilds the header buttons and the body
 * from m_tab and m_catalog instead of patching them. Writes run with writeOptions(), whose reload
 * leads the services to announce a new catalogue, which the page then takes over. Tabs have fixed
 * numbers from 0 to 5, but their place in the strip depends on offeredTabs(), so code that talks
 * to the strip translates between the two.
 */
#include "features/catalog/catalog_page.h"

#include "catalog/catalog.h"
#include "data/repo.h"
#include "features/catalog/article_import.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "features/shell/services.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/save_file_io.h"
#include "shared/scroll_column.h"
#include "shared/table_page.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::catalog {

using l10n::currentS;

// The services and the repo are held by reference and must outlive the page; the company is held
// as a value of its own. All widgets are made before the signals are connected and the first tab
// is built, as rebuildHeader and rebuildBody use them unchecked.
CatalogPage::CatalogPage(int tab, shell::CompanyServices &services, std::function<QCoro::Task<>()> onChanged,
                         QWidget *parent)
    : QWidget(parent), m_services(services), m_repo(services.repo()), m_company(services.company()),
      m_catalog(services.catalog()), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("catalogPage"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("catalogHeader"));
    m_actions = new QWidget(m_header);
    m_actionsRow = new QHBoxLayout(m_actions);
    m_actionsRow->setContentsMargins(0, 0, 0, 0);
    m_actionsRow->setSpacing(8);
    m_header->addAction(m_actions);

    // The strip starts without labels; setTexts fills it once m_tab is known.
    m_tabs = new shared::MTabs({}, 0, this);
    m_tabs->setObjectName(QStringLiteral("catalogTabs"));

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(24, 10, 24, 10);
    progressRow->setSpacing(12);
    m_progressText = new shared::MLabel(theme::MText::bodyS(), theme::ColorRole::ink2, m_progress);
    m_progressText->setObjectName(QStringLiteral("importProgressText"));
    m_progressCancel = new shared::MButton(QString(), shared::MButtonKind::ghost, m_progress);
    m_progressCancel->setObjectName(QStringLiteral("importCancel"));
    m_progressCancel->setButtonHeight(32);
    progressRow->addWidget(m_progressText, 1);
    progressRow->addWidget(m_progressCancel);
    m_progress->hide();

    m_scroll = new shared::ScrollColumn(this);
    m_scroll->column()->setContentsMargins(24, 16, 24, 24);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_tabs);
    layout->addWidget(m_progress);
    layout->addWidget(m_scroll, 1);

    // The strip reports a position, not a tab number: for a glass trader position 1 is tab 5. A
    // position outside the offered tabs is ignored.
    connect(m_tabs, &shared::MTabs::changed, this, [this](int position) {
        const QList<int> offered = offeredTabs();
        if (position >= 0 && position < offered.size())
            setTab(offered.at(position));
    });
    connect(m_progressCancel, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, and this one is empty whenever no import has set
        // it.
        if (m_cancelImport)
            m_cancelImport();
    });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        rebuildHeader();
        rebuildBody();
    });
    // A write's reload installs the new catalogue: the page shows it (the demonstration one, when
    // the reload could not load the company's).
    connect(&services, &shell::CompanyServices::catalogChanged, this, [this] {
        // The new catalogue has to be in place before the rebuilds: manages() asks it whether it
        // is the demonstration one, and so decides whether the header has buttons.
        m_catalog = m_services.catalog();
        rebuildHeader();
        rebuildBody();
    });

    const QList<int> offered = offeredTabs();
    // Set directly and not through setTab, so building the page emits no tabChanged. A glass
    // trader who asks for tab 3 gets tab 1.
    m_tab = offered.contains(tab) ? tab : offered.front();
    setTexts();
    rebuildHeader();
    rebuildBody();
}

CatalogPage::~CatalogPage() = default;

// Neither list is empty, which is why callers may use front() without a check. The order is the
// order of the strip.
QList<int> CatalogPage::offeredTabs() const
{
    if (m_company.glass())
        return {1, 5};
    return {0, 1, 2, 3, 4, 5};
}

void CatalogPage::setTab(int tab)
{
    const QList<int> offered = offeredTabs();
    const int shown = offered.contains(tab) ? tab : offered.front();
    // The same tab is left alone, so its body keeps its state. This also ends the round trip if
    // the strip answers the setIndex call below with its own signal, as m_tab is already set by
    // then.
    if (shown == m_tab && m_body)
        return;
    m_tab = shown;
    m_tabs->setIndex(int(offered.indexOf(m_tab)));
    rebuildHeader();
    rebuildBody();
    // Comes last, so that listeners find the new tab fully built.
    emit tabChanged(m_tab);
}

bool CatalogPage::manages() const
{
    // The role alone is not enough: while the demonstration catalogue stands in, even an owner
    // gets no editing controls.
    return m_company.manages() && !m_catalog->isDemo();
}

bool CatalogPage::showsCosts() const
{
    return m_company.canSeeCosts();
}

void CatalogPage::setTexts()
{
    m_header->setTitle(texts::title(currentS()));
    QStringList labels;
    for (const int tab : offeredTabs())
        labels << texts::tab(currentS(), tab);
    m_tabs->setLabels(labels);
    // The index is a position among the offered tabs: tab 5 is at 1 for a glass trader and at 5
    // for others. It is set after the labels, as it refers to them.
    m_tabs->setIndex(int(offeredTabs().indexOf(m_tab)));
    m_progressCancel->setText(currentS().cancel());
}

void CatalogPage::rebuildHeader()
{
    // takeAt hands over the layout item but not the widget in it, so both are deleted, the widget
    // first because it is reached through the item.
    while (QLayoutItem *item = m_actionsRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_actions->setVisible(manages());
    // The old buttons are already gone here, so one who loses the right to edit keeps none of
    // them.
    if (!manages())
        return;
    const auto add = [this](const char *name, const QString &label, shared::MButtonKind kind,
                            const QIcon &icon) {
        auto *button = new shared::MButton(label, kind, m_actions);
        button->setObjectName(QLatin1String(name));
        button->setIcon(icon);
        button->setButtonHeight(36);
        m_actionsRow->addWidget(button);
        return button;
    };
    if (m_tab == 0) {
        auto *download = add("templateButton", texts::templateButton(currentS()), shared::MButtonKind::ghost,
                             downloadIcon());
        connect(download, &QAbstractButton::clicked, this, [this] { downloadTemplate(); });
        auto *import = add("importButton", texts::importButton(currentS()), shared::MButtonKind::secondary,
                           uploadFileIcon());
        connect(import, &QAbstractButton::clicked, this, [this] {
            const QPointer<CatalogPage> self(this);
            shared::runAction(
                this,
                [self](shared::ActionScope &scope) -> QCoro::Task<> {
                    // An import the user cancelled, or one that told its own outcome, says no more.
                    if (!co_await scope.wait(self->importArticles()))
                        shared::ActionScope::stop();
                },
                writeOptions());
        });
    }
    // The company tab edits its one row from its card, so it has no button for a new row.
    const QString newLabel = m_tab == 0   ? texts::newArticle(currentS())
                             : m_tab == 1 ? texts::newGlass(currentS())
                             : m_tab == 2 ? texts::newColor(currentS())
                             : m_tab == 3 ? texts::newSystem(currentS())
                             : m_tab == 4 ? texts::newRule(currentS())
                                          : QString();
    // The empty label stands for a tab without a new row, so the company tab ends here.
    if (newLabel.isEmpty())
        return;
    auto *create =
        add("newButton", newLabel, shared::MButtonKind::primary, shell::shellIcon(QStringLiteral("plus")));
    // The tab is read at the click. It agrees with the label because each change of m_tab rebuilds
    // the header. The default case means tab 4, as tab 5 has no such button. Each editor gets no
    // row or id, which stands for a new one.
    connect(create, &QAbstractButton::clicked, this, [this] {
        switch (m_tab) {
        case 0:
            editArticle(std::nullopt);
            break;
        case 1:
            editGlass(std::nullopt);
            break;
        case 2:
            editColor(std::nullopt);
            break;
        case 3:
            editSystem(std::nullopt);
            break;
        default:
            editNorm(std::nullopt);
            break;
        }
    });
}

// Replaces the whole body with that of m_tab. The old one goes first, and m_body is null while the
// new one is being built.
void CatalogPage::rebuildBody()
{
    delete m_body;
    // Cleared before the new tab is built, so a tab that sets no list or loader leaves none of the
    // previous tab's behind for loader() and table().
    m_list = nullptr;
    m_loader = nullptr;
    QWidget *body = nullptr;
    switch (m_tab) {
    case 0:
        body = articlesTab();
        break;
    case 1:
        body = glassTab();
        break;
    case 2:
        body = colorsTab();
        break;
    case 3:
        body = systemsTab();
        break;
    case 4:
        body = normsTab();
        break;
    default:
        body = companyTab();
        break;
    }
    m_body = body;
    m_scroll->column()->insertWidget(0, body);
    // True only on the first build, when the body is alone in the column, and then the stretch
    // that pushes it to the top is added. Later the stretch is still there when the new body goes
    // in, so the count is 2 and no second one is added.
    if (m_scroll->column()->count() == 1)
        m_scroll->column()->addStretch(1);
}

shared::LoaderView *CatalogPage::loader() const
{
    // The list's own loader comes first; m_loader serves a tab without a list. Null when there is
    // neither.
    return m_list ? m_list->loader() : m_loader.data();
}

shared::MTable *CatalogPage::table() const
{
    if (m_list) {
        const shared::LoaderView *loader = m_list->loader();
        // A list without a loader has its table at once; one with a loader gives it only in the
        // loaded state, so callers do not get a table whose rows are still on their way.
        return !loader || loader->state() == shared::LoaderView::State::loaded ? m_list->table() : nullptr;
    }
    return m_body ? m_body->findChild<shared::MTable *>() : nullptr;
}

// Made anew for each write. The failure text is put together when the failure happens, the success
// text already here, in the language of this moment.
shared::ActionOptions CatalogPage::writeOptions()
{
    const QPointer<CatalogPage> self(this);
    shared::ActionOptions options;
    // Copied: the reload runs even when the page goes meanwhile, and the root's reload outlives it.
    options.after = m_onChanged;
    options.failureText = [](const std::exception &error) {
        // A refused duplicate is known only by the word "duplicate" in the error's text, in lower
        // case; any other error gets the general text alone.
        const QString tail = QString::fromUtf8(error.what()).contains(QStringLiteral("duplicate"))
                                 ? texts::codeExists(currentS())
                                 : QString();
        return currentS().somethingWrong() + QLatin1Char(' ') + tail;
    };
    // The counter behind reloadCount().
    options.done = [self] { ++self->m_reloads; };
    options.success = currentS().saved();
    return options;
}

QCoro::Task<> CatalogPage::downloadTemplate()
{
    const shared::ActionWork save = [](shared::ActionScope &scope) -> QCoro::Task<> {
        co_await scope.wait(
            shared::saveFile(importTemplate(), QString::fromLatin1(kTemplateFileName), scope.page()));
    };
    // Not writeOptions(): saving the template changes no catalogue, so there is nothing to reload
    // and no "Saved" to show.
    shared::ActionOptions options{.failureText = shared::genericFailure};
    co_await shared::runAction(this, save, std::move(options));
}

void CatalogPage::showProgress(const QString &text, bool cancellable)
{
    // Can be called again while the row is visible, to replace the text or to take the cancel
    // button away.
    m_progressText->setText(text);
    m_progressCancel->setVisible(cancellable);
    m_progress->show();
}

void CatalogPage::hideProgress()
{
    m_progress->hide();
    // Dropping the function also frees what it captured, and a later press of cancel does nothing.
    m_cancelImport = nullptr;
}

QCoro::Task<std::optional<shared::FormValues>> CatalogPage::valuesToWrite(QList<shared::F> fields,
                                                                          QString title,
                                                                          shared::FormOptions options,
                                                                          QString table, QString id)
{
    const QPointer<CatalogPage> self(this);
    std::optional<shared::FormValues> values = co_await shared::showForm(this, fields, title, options);
    // The form can outlive the page, so the guard is tested along with the cancelled form before
    // any member is used.
    if (!self || !values)
        co_return std::nullopt;
    if (!values->isDelete())
        co_return values;
    // The work captures the repo's address and its own copies of table and id, not the page, so
    // the write itself needs nothing from a page that may go meanwhile.
    data::Repo *repo = &m_repo;
    const shared::ActionWork deactivate = [repo, table, id](shared::ActionScope &) -> QCoro::Task<> {
        // A delete keeps the row and only switches it off.
        const Json inactive{{"is_active", false}};
        co_await repo->update(table, id, inactive);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, deactivate, std::move(writing));
    // Nothing is returned whether or not the delete succeeded, so the caller does not go on to
    // write the form's values over the row.
    co_return std::nullopt;
}

} // namespace mirovel::features::catalog
