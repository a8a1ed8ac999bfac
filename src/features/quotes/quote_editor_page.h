#pragma once

#include "app/company.h"
#include "data/quote_item.h"
#include "data/quote_row.h"
#include "engine/json.h"
#include "features/quotes/quote_document.h"
#include "theme/colors.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QMenu;
class QStackedLayout;
class QVBoxLayout;

namespace mirovel::app {
class Push;
}

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class CountingText;
class MButton;
class MChip;
class MLabel;
class MmField;
class MSwitch;
class Overline;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::quotes {

class CommitText;
class QuoteCostLine;
class ServicesBlock;

/** A labelled value of the editor's header fields: the label upper-cased in the overline style,
 *  4 px above its value. */
class HeaderField : public QWidget
{
    Q_OBJECT
public:
    HeaderField(const QString &name, QWidget *value, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    QWidget *value() const { return m_value; }

private:
    shared::MLabel *m_label;
    QWidget *m_value;
};

/** The value of a header field that opens a choice: its text, with a small down arrow when it can
 *  be opened; a text too long for its place is cut and shows whole under the pointer. */
class FieldValueButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FieldValueButton(QWidget *parent = nullptr);
    void setLook(const QString &text, bool accent, bool arrow);
    bool hasArrow() const { return m_arrow; }
    QSize sizeHint() const override;
    /** A few letters: a long name (the customer's) is cut with an ellipsis, never widens the page. */
    QSize minimumSizeHint() const override;
    /** The text as painted at the current width. */
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_accent = false;
    bool m_arrow = true;
};

/** One quote, open for editing: its header fields (customer, status, validity, PDF design,
 *  language), the customer's online answer, the open sketch readings, the positions, the texts
 *  above and below them and the totals. It draws what its QuoteDocument holds and sends it what the
 *  user asks for; the dialogs that ask are its own.
 *
 *  The fields that stay live while a change runs (the customer, the discount, the texts) queue
 *  theirs behind it. A failed load shows the shared failure text with a retry.
 *
 *  Object names: quoteEditor, editorSpinner, editorError, editorErrorText, editorRetry,
 *  editorHeader, editorBack, editorBusy, previewButton, pdfButton, sketchesButton, costButton,
 *  emailButton, markSentButton, markAcceptedButton, productionButton, customerField, customerValue,
 *  statusField, statusChip, validField, validValue, designField, designValue, languageField,
 *  languageValue, customerLink, answerBanner, answerText, answerSignature, sketchBanner_<id> with
 *  sketchText_<id>, sketchCheck_<id> and sketchDiscard_<id>, positionsCaption, fromPhoto, addPosition,
 *  addGlass, positionsEmpty, positionsEmptyText, positionsEmptyAdd, positionRow_<id> (an ItemRow or a
 *  GlassRow), textsCaption, saveStandard, introText, notesText, servicesBlock, totalsBox, subtotalAmount,
 *  discountField, discountAmount, vatLabel, vatSwitch, vatAmount, totalPencil, totalValue (tapped:
 *  "Change the total"), costLine. */
class QuoteEditorPage : public QWidget
{
    Q_OBJECT
public:
    /** Below this width the page's margin is 16 instead of 24. */
    static constexpr int kNarrowBelow = 760;

    QuoteEditorPage(data::Repo &repo, const app::Company &company,
                    std::shared_ptr<const catalog::Catalog> catalog, shell::Navigator &navigator,
                    QString quoteId, QWidget *parent = nullptr);
    ~QuoteEditorPage() override;

    /** The quote this page shows. */
    QuoteDocument &document() const { return *m_document; }
    const QString &quoteId() const;
    const std::optional<data::QuoteRow> &quote() const;
    const std::vector<data::QuoteItem> &items() const;
    bool isLoading() const;
    /** A change or an action of the whole quote (a document, the mail, the hand-over) runs. */
    bool isBusy() const;
    /** Changes waiting behind the running one. */
    int queuedChanges() const;
    /** The cost sheet's figures of the positions and cost rows as last loaded. */
    QuoteCost quoteCost() const;
    /** The language menu (its entries are the seven of languageEntries()). */
    QMenu *languageMenu() const { return m_languageMenu; }

    /** Reads the quote and its positions again. */
    QCoro::Task<> load();
    /** Queues a change of the quote (QuoteDocument::run). */
    void run(std::function<QCoro::Task<>()> write, QString done = QString());

    QCoro::Task<> editVat();
    QCoro::Task<> chooseTemplate();
    /** Asks for another customer (or none); a dismissed choice changes nothing. */
    QCoro::Task<> changeCustomer();
    /** Opens the configurator for a new position. */
    QCoro::Task<> addPosition();
    /** Opens the configurator on `item` (none: a new position) and stores what it hands back;
     *  `resetPrice` opens it with the computed price instead of a typed one. A store that fails
     *  opens the configurator again on what the user configured, with the failure shown. */
    QCoro::Task<> configure(std::optional<data::QuoteItem> item, bool resetPrice = false);
    QCoro::Task<> editName(data::QuoteItem item);
    QCoro::Task<> editPrice(data::QuoteItem item);
    /** Adds glass-only positions one dialog after another while the user asks for another, or
     *  edits `item`; a failed store ends the loop, the lines stored before it stay. */
    QCoro::Task<> glass(std::optional<data::QuoteItem> item = std::nullopt);
    /** Reads glass lines from a photo or PDF of a list and stores those the user accepts; a store
     *  that fails opens the list again with the lines not stored yet. */
    QCoro::Task<> glassPhoto();
    /** Reads positions from a photo or PDF of a sketch, or opens the stored reading `read` again,
     *  and stores those the user adds; the reading is marked done once every one is stored. */
    QCoro::Task<> fromPhoto(std::optional<Json> read = std::nullopt);
    /** Drops an open sketch reading without using it. */
    QCoro::Task<> discardSketch(QString readId);
    QCoro::Task<> showCost();

    // Actions of the quote as a whole (QuoteDocument's, for this page).
    QCoro::Task<> pdf(bool preview = false);
    QCoro::Task<> sketches();
    QCoro::Task<> email();
    /** "Change the total": asks for a new total, which the service spreads over the quote. */
    QCoro::Task<> editTotal();
    QCoro::Task<> toProduction();
    QCoro::Task<> copyCustomerLink();
    /** Follows the user's notifications: one about this quote (the customer accepted or declined it
     *  on the customer page) reads the quote again when it arrives live and when it is tapped, so
     *  the page never keeps showing a status that changed elsewhere. */
    void followNotifications(app::Push &push);
    /** Installs another catalogue (the company's was reloaded); the rows are drawn again. */
    void setCatalog(std::shared_ptr<const catalog::Catalog> catalog);
    /** How many position rows were built anew by the last refresh. */
    int rowsBuilt() const { return m_rowsBuilt; }

signals:
    /** A load was applied (or failed); for whoever waits on the page. */
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** A position row as built, with what it showed, so a reload rebuilds only changed rows. */
    struct BuiltRow
    {
        QWidget *widget = nullptr;
        QString key;
    };

    void documentChanged(QuoteDocument::Part part);
    void build();
    void buildStates();
    void buildHeader(QVBoxLayout *page);
    void buildHeaderActions();
    void buildFields(QWidget *body);
    void buildAnswerBanner(QWidget *body);
    void buildSketchBanners(QWidget *body);
    void buildPositions(QWidget *body);
    void buildPositionsEmpty(QWidget *card);
    void buildTexts(QWidget *body);
    void buildServices(QWidget *body);
    void buildTotals(QWidget *body);
    void buildDiscountRow(QVBoxLayout *totals);
    void buildVatRow(QVBoxLayout *totals);
    void buildTotalRow(QVBoxLayout *totals);
    shared::MLabel *amountLabel(const char *name, theme::ColorRole role);
    QString rowKey(const data::QuoteItem &item, bool last) const;
    QWidget *buildRow(const data::QuoteItem &item, bool last);
    void refreshServices();
    void refreshCost();
    bool narrow() const;
    void showState();
    void setTexts();
    void refresh();
    void refreshFields();
    void refreshBanners();
    void refreshAnswer();
    void refreshSketchBanners();
    /** "Check" and "Discard" of one open sketch reading's banner. */
    void addSketchActions(QWidget *banner, QHBoxLayout *row, const QString &id, const Json &reading);
    void refreshPositions();
    void refreshTextFields();
    void refreshTotals();
    void refreshBusy();
    void refreshEnabled();
    bool readOnly() const;

    data::Repo &m_repo;
    shell::Navigator &m_navigator;
    std::unique_ptr<QuoteDocument> m_document;

    std::map<QString, BuiltRow> m_rows;
    int m_rowsBuilt = 0;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_errorPage = nullptr;
    shared::MLabel *m_errorText = nullptr;
    shared::MButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
    shared::PageHeader *m_header = nullptr;
    QWidget *m_busyBar = nullptr;
    QVBoxLayout *m_column = nullptr;

    HeaderField *m_customerField = nullptr;
    FieldValueButton *m_customerValue = nullptr;
    HeaderField *m_statusField = nullptr;
    shared::MChip *m_statusChip = nullptr;
    HeaderField *m_validField = nullptr;
    shared::MLabel *m_validValue = nullptr;
    HeaderField *m_designField = nullptr;
    FieldValueButton *m_designValue = nullptr;
    HeaderField *m_languageField = nullptr;
    FieldValueButton *m_languageValue = nullptr;
    QMenu *m_languageMenu = nullptr;

    QWidget *m_answerBanner = nullptr;
    shared::MLabel *m_answerIcon = nullptr;
    shared::MLabel *m_answerText = nullptr;
    QWidget *m_answerSignature = nullptr;
    QWidget *m_sketchBanners = nullptr;
    QVBoxLayout *m_sketchLayout = nullptr;

    shared::Overline *m_positionsCaption = nullptr;
    shared::MButton *m_fromPhoto = nullptr;
    shared::MButton *m_addPosition = nullptr;
    shared::MButton *m_addGlass = nullptr;
    shared::MButton *m_costButton = nullptr;
    shared::MButton *m_previewButton = nullptr;
    shared::MButton *m_pdfButton = nullptr;
    shared::MButton *m_sketchesButton = nullptr;
    shared::MButton *m_emailButton = nullptr;
    shared::MButton *m_markSentButton = nullptr;
    shared::MButton *m_markAcceptedButton = nullptr;
    shared::MButton *m_productionButton = nullptr;
    shared::MButton *m_linkButton = nullptr;
    QWidget *m_totalPencil = nullptr;
    QuoteCostLine *m_costLine = nullptr;
    ServicesBlock *m_services = nullptr;
    QWidget *m_positionsEmpty = nullptr;
    shared::MLabel *m_positionsEmptyText = nullptr;
    shared::MButton *m_positionsEmptyAdd = nullptr;
    QWidget *m_positionsCard = nullptr;
    QVBoxLayout *m_positionsLayout = nullptr;

    shared::Overline *m_textsCaption = nullptr;
    shared::MButton *m_saveStandard = nullptr;
    QVBoxLayout *m_textsLayout = nullptr;
    QPointer<CommitText> m_intro;
    QPointer<CommitText> m_notes;
    QString m_introKey;
    QString m_notesKey;

    QWidget *m_totals = nullptr;
    shared::MLabel *m_subtotalLabel = nullptr;
    shared::MLabel *m_subtotalAmount = nullptr;
    shared::MLabel *m_discountLabel = nullptr;
    shared::MmField *m_discountField = nullptr;
    shared::MLabel *m_discountAmount = nullptr;
    QAbstractButton *m_vatLabel = nullptr;
    shared::MSwitch *m_vatSwitch = nullptr;
    shared::MLabel *m_vatAmount = nullptr;
    shared::MLabel *m_totalLabel = nullptr;
    shared::CountingText *m_totalValue = nullptr;
};

} // namespace mirovel::features::quotes
