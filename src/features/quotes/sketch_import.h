#pragma once

#include "catalog/configured_item.h"
#include "engine/json.h"
#include "engine/pricing.h"
#include "features/quotes/draft_position.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

class DraftCard;
class ReadingMessage;
class SketchPhotoView;

/** What the sketch page closes with on "Add": one priced position per draft, in order, and the
 *  stored reading they came from (marked done once every position is saved). */
struct SketchOutcome
{
    std::vector<catalog::ConfiguredItem> items;
    std::optional<QString> readId;
};

/** The picture and reading a sketch page starts from. */
struct SketchSource
{
    /** The picture shown: the photo as picked, or the first page of a PDF. */
    QByteArray photo;
    /** The PDF as picked, when a PDF was picked. */
    std::optional<QByteArray> pdf;
    /** A stored reading that is opened again: its id and result. */
    std::optional<QString> readId;
    std::optional<Json> result;
};

/** "Positions from the photo": the sketch read by the service into draft positions, the materials
 *  for all of them chosen from the reading's hints, one card per draft with its price, and "Add",
 *  which closes with the priced positions. Every reply is stored as an open reading of the quote,
 *  also when the page was closed meanwhile, so the check can go on later.
 *  Object names: sketchPage, sketchClose, sketchTitle, sketchHint, sketchMessage (with Text and
 *  Action), sketchPhoto, sketchMaterials, sketchSystem, sketchGlass, sketchColorIn, sketchColorOut,
 *  sketchCustomer, sketchNotes, draftCard_<i>, sketchFooter, sketchCount, sketchAdd. */
class SketchImportPage : public QWidget
{
    Q_OBJECT
public:
    /** At this width and above the photo stands beside the list. */
    static constexpr int kWide = 1000;

    SketchImportPage(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog, QString quoteId,
                     SketchSource source, QWidget *parent = nullptr);
    ~SketchImportPage() override;

    const std::vector<std::shared_ptr<DraftPosition>> &drafts() const { return m_drafts; }
    bool isReading() const { return m_reading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &readId() const { return m_readId; }
    const engine::SystemRef *system() const { return m_system; }
    const engine::GlassRef *glass() const { return m_glass; }
    const engine::ColorRef *colorIn() const { return m_colorIn; }
    const engine::ColorRef *colorOut() const { return m_colorOut; }
    const QString &notes() const { return m_notes; }
    const QString &customer() const { return m_customer; }
    /** The cards in the order of the drafts. */
    std::vector<DraftCard *> cards() const;
    /** The sum of unit price × quantity over the drafts. */
    double total() const;
    /** Priced drafts since the page opened (each edit prices only the draft it changed). */
    int pricings() const { return m_pricings; }

    /** Reads the sketch through the service (again); stores each reply as an open reading. */
    void read();
    /** Shows a reading's result: materials from its hints, the drafts of its positions. */
    void showResult(const Json &result);
    /** The priced position of a draft with the page's materials. */
    catalog::ConfiguredItem priced(const DraftPosition &draft) const;
    /** The name a draft gets on the quote. */
    QString nameOf(const DraftPosition &draft, const QString &kindName, int leaves) const;
    void chooseSystem(int index);
    void chooseGlass(int index);
    void chooseColorIn(int index);
    void chooseColorOut(int index);
    void removeDraft(const std::shared_ptr<DraftPosition> &draft);
    void splitDraft(const std::shared_ptr<DraftPosition> &draft, int afterField);
    /** Closes with every draft priced. */
    void add();

signals:
    /** The page is done: the positions on "Add", nothing on the close button. */
    void finished(const std::optional<mirovel::features::quotes::SketchOutcome> &outcome);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Priced
    {
        std::string key;
        catalog::ConfiguredItem item;
    };

    void build();
    void buildHeader(QVBoxLayout *column);
    void buildContent(QWidget *stackHolder);
    void buildMaterials(QWidget *list);
    QWidget *labelledBox(QWidget *boxes, QComboBox *box);
    void buildFooter(QVBoxLayout *column);
    void setTexts();
    void showState();
    void refreshMaterials();
    void rebuildCards();
    void refreshCard(DraftCard *card, int index);
    void refreshFooter();
    void placePhoto();
    void repriceAll();
    /** The priced draft, from the cache while nothing it rests on changed. */
    const catalog::ConfiguredItem &pricedCached(const std::shared_ptr<DraftPosition> &draft);
    void match(const Json &result);
    std::optional<engine::ColorRef> colorFor(const QString &text, const engine::ColorRef &fallback) const;
    std::optional<std::string> frostedGlass() const;
    const catalog::CatalogArticle *addOn(const std::string &kind, const QString &prefer = {}) const;
    QCoro::Task<> runRead();

    data::Repo &m_repo;
    std::shared_ptr<const catalog::Catalog> m_catalog;
    QString m_quoteId;
    SketchSource m_source;
    std::optional<QString> m_readId;
    std::vector<std::shared_ptr<DraftPosition>> m_drafts;
    std::optional<QString> m_error;
    bool m_reading = false;
    QString m_notes;
    QString m_customer;
    const engine::SystemRef *m_system = nullptr;
    const engine::GlassRef *m_glass = nullptr;
    const engine::ColorRef *m_colorIn = nullptr;
    const engine::ColorRef *m_colorOut = nullptr;
    std::map<const DraftPosition *, Priced> m_priced;
    int m_pricings = 0;

    QStackedLayout *m_stack = nullptr;
    shared::MLabel *m_title = nullptr;
    shared::MLabel *m_hint = nullptr;
    ReadingMessage *m_message = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_photoSide = nullptr;
    SketchPhotoView *m_photo = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_materials = nullptr;
    QComboBox *m_systemBox = nullptr;
    QComboBox *m_glassBox = nullptr;
    QComboBox *m_colorInBox = nullptr;
    QComboBox *m_colorOutBox = nullptr;
    shared::MLabel *m_materialsTitle = nullptr;
    std::vector<shared::MLabel *> m_materialLabels;
    shared::MLabel *m_customerLabel = nullptr;
    shared::MLabel *m_notesLabel = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    std::vector<DraftCard *> m_cards;
    QWidget *m_footer = nullptr;
    shared::MLabel *m_count = nullptr;
    shared::MButton *m_add = nullptr;
};

/** Shows the page over the whole window and ends with what it closed with. */
QCoro::Task<std::optional<SketchOutcome>> openSketchPage(QWidget *context, SketchImportPage *page);

/** Picks a photo or PDF of a sketch and opens the page on it; nothing when nothing was picked, the PDF
 *  does not open (a message says so) or the page was closed without adding. */
QCoro::Task<std::optional<SketchOutcome>> importFromPhoto(QWidget *context, QString quoteId, data::Repo &repo,
                                                          std::shared_ptr<const catalog::Catalog> catalog);

/** Opens the page on a stored reading (a row with id, result and photo) without reading again. */
QCoro::Task<std::optional<SketchOutcome>> openSavedSketch(QWidget *context, QString quoteId, data::Repo &repo,
                                                          std::shared_ptr<const catalog::Catalog> catalog,
                                                          Json read);

} // namespace mirovel::features::quotes
