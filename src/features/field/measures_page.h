#pragma once

#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QListView;

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class LoaderView;
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::field {

class MeasureEditor;
class MeasuresDelegate;
class MeasuresModel;

/** What a measurement list needs besides the company's Repo. */
struct MeasuresOptions
{
    /** Office mode: the measurements sent from the field, each made into a quote or opened. Field
     *  mode: the signed-in user's own, drafts and sent ones, and new ones. */
    bool office = false;
    /** The catalogue a quote is priced from (office mode). */
    std::function<std::shared_ptr<const catalog::Catalog>()> catalog;
    /** Opens a quote; none leaves "Open quote" without effect. */
    std::function<void(const QString &quoteId)> onOpenQuote;
};

/** The site measurements as cards painted by a delegate (no widget per card): customer, address,
 *  counts, date, up to five drawings, the status, and in office mode "Create quote" or "Open quote".
 *  A tap on a card opens the measurement in its editor over the window. The service filters the rows
 *  (sent ones in office mode, the user's own in field mode), so the read's 1000-row limit hides none
 *  of them; a failed read shows the failure with its retry.
 *
 *  Object names: measuresPage, measuresHeading, measuresBody, measuresLoader, measuresList,
 *  measuresEmpty, measuresNew, measuresBusy; the editor's while it is open. */
class MeasuresPage : public QWidget
{
    Q_OBJECT
public:
    MeasuresPage(data::Repo &repo, MeasuresOptions options, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    shared::LoaderView *loader() const { return m_loader; }
    /** The list of the last read, null before. */
    QListView *list() const;
    MeasuresModel *model() const;
    MeasuresDelegate *delegate() const { return m_delegate; }
    /** The editor open over the window, null when none. */
    MeasureEditor *editor() const;

    void reload();
    /** Opens the editor on a row, or on a new measurement. */
    void open(std::optional<Json> row = std::nullopt);
    /** Makes the quote of a sent measurement. */
    QCoro::Task<> toQuote(Json row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setTexts();
    QWidget *build(const Json &rows);
    void setBusy(bool busy);
    void placeNewButton();
    int sideMargin() const;

    data::Repo &m_repo;
    MeasuresOptions m_options;
    bool m_busy = false;
    shared::MLabel *m_heading = nullptr;
    shared::MLabel *m_body = nullptr;
    shared::LoaderView *m_loader;
    MeasuresDelegate *m_delegate;
    QWidget *m_progress;
    shared::MButton *m_new = nullptr;
    QPointer<MeasureEditor> m_editor;
};

} // namespace mirovel::features::field
