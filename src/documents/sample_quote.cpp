/*
 * Builds a complete sample quote in code, pictures included, and derives an order sheet's items
 * and a workshop order from it. sampleQuote fills the company, the images and four positions
 * first, because the panel images and the money figures are computed from those positions.
 * sampleSheetItems and sampleOrder then take any such quote and copy its positions, so labels,
 * names and quantities agree across the documents. Dates, numbers and picture seeds are constants,
 * which keeps the content the same from run to run.
 */
#include "documents/sample_quote.h"

#include "catalog/catalog.h"
#include "engine/design.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <cmath>

namespace mirovel::documents {

namespace {

data::ItemExtra extra(const char *kind, const char *name, double qty, const char *unit, double price,
                      double cost, const char *articleId)
{
    data::ItemExtra e;
    e.articleId = QString::fromUtf8(articleId);
    e.kind = QString::fromUtf8(kind);
    e.name = QString::fromUtf8(name);
    e.qty = qty;
    e.unit = QString::fromUtf8(unit);
    e.price = price;
    e.cost = cost;
    return e;
}

// Fills what the framed positions have in common, among it one system, glass and pair of colours.
// The kind is stored twice, on the item and in its meta, and both must agree. The line total is
// the plain product: 2 × 412.5 = 825.
data::QuoteItem position(engine::Design design, const char *label, const char *kind, const char *name,
                         int qty, double unitPrice)
{
    data::QuoteItem item(std::move(design));
    item.position = QString::fromUtf8(label);
    item.kind = QString::fromUtf8(kind);
    item.meta.kind = item.kind;
    item.name = QString::fromUtf8(name);
    item.qty = qty;
    item.unitPrice = unitPrice;
    item.lineTotal = unitPrice * qty;
    item.meta.system = QStringLiteral("demo-pvc70");
    item.meta.glass = QStringLiteral("demo-XH-02");
    item.meta.colorIn = QStringLiteral("demo-c-white");
    item.meta.colorOut = QStringLiteral("demo-c-anth");
    return item;
}

// Rounds to two decimals, halves away from zero: 136.917 becomes 136.92.
double cents(double x)
{
    return std::round(x * 100) / 100;
}

} // namespace

// Draws a picture of the given size and returns it as PNG bytes. The remainder of the seed by 4
// picks the motif, so seeds 3 and 7 both give tiles, but in different hues.
QByteArray samplePicture(QSize size, int seed)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill, whatever the motif leaves uncovered
    // would be noise instead of transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor main = QColor::fromHsv((seed * 67) % 360, 170, 200);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    switch (seed % 4) {
    case 0: // a mark and bars, as a logo
        painter.setBrush(main);
        painter.setPen(Qt::NoPen);
        // The mark is a square as wide as the picture is high, and the bars start 1.2 heights in.
        // At 360 × 120 the mark takes 120, and the bars run from 144 to 348.
        painter.drawRoundedRect(QRectF(0, 0, r.height(), r.height()), r.height() / 5, r.height() / 5);
        painter.setBrush(main.darker(160));
        for (int i = 0; i < 3; ++i)
            painter.drawRect(QRectF(r.height() * 1.2, r.height() * (0.15 + 0.27 * i),
                                    r.width() - r.height() * 1.3, r.height() * 0.16));
        break;
    case 1: { // a stroke, as a signature
        // No brush is set in this case, so the curve is drawn as a line and not filled.
        QPainterPath path(QPointF(r.width() * 0.05, r.height() * 0.7));
        path.cubicTo(r.width() * 0.25, r.height() * 0.05, r.width() * 0.35, r.height() * 0.95,
                     r.width() * 0.5, r.height() * 0.4);
        path.cubicTo(r.width() * 0.65, r.height() * 0.1, r.width() * 0.8, r.height() * 0.9, r.width() * 0.95,
                     r.height() * 0.3);
        painter.setPen(QPen(QColor(0x1A, 0x2A, 0x6C), r.height() / 18));
        painter.drawPath(path);
        break;
    }
    case 2: // rings, as a stamp
        painter.setPen(QPen(QColor(0x2B, 0x4C, 0xB0), r.width() / 30));
        painter.drawEllipse(
            r.adjusted(r.width() * 0.05, r.height() * 0.05, -r.width() * 0.05, -r.height() * 0.05));
        painter.drawEllipse(
            r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2));
        break;
    default: // tiles, as a photo
        // Each 20-pixel tile takes its hue from its column, its row and the seed: column 2, row 1
        // with seed 3 gives 14 + 13 + 51 = 78. Tiles that reach over the edge are clipped.
        for (int y = 0; y < size.height(); y += 20) {
            for (int x = 0; x < size.width(); x += 20)
                painter.fillRect(x, y, 20, 20,
                                 QColor::fromHsv((x / 20 * 7 + y / 20 * 13 + seed * 17) % 360, 90, 210));
        }
        break;
    }
    // Painting has to end before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

data::CompanyInfo sampleCompany()
{
    data::CompanyInfo company;
    company.name = QStringLiteral("Drita Dritare");
    company.legalName = QStringLiteral("Drita Dritare sh.p.k.");
    company.address = QStringLiteral("Rr. Agim Ramadani 24");
    company.city = QStringLiteral("Prishtinë");
    company.phone = QStringLiteral("+383 44 123 456; +383 38 765 432");
    company.email = QStringLiteral("info@drita.example");
    company.businessNo = QStringLiteral("811234567");
    company.vatNo = QStringLiteral("330123456");
    company.vatRate = 18;
    company.brandColor = QStringLiteral("#1F6FEB");
    company.bankAccounts = Json::array({{{"bank", "Banka Ekonomike"}, {"iban", "XK05 1212 0123 4567 8906"}}});
    return company;
}

// The seeds 0, 1 and 2 select the logo, signature and stamp motifs of samplePicture, so each key
// gets the picture that suits it.
QMap<QString, QByteArray> sampleBrandImages()
{
    return {{QStringLiteral("logo"), samplePicture(QSize(360, 120), 0)},
            {QStringLiteral("signature"), samplePicture(QSize(360, 140), 1)},
            {QStringLiteral("stamp"), samplePicture(QSize(200, 200), 2)}};
}

QuoteDocument sampleQuote(std::shared_ptr<const catalog::Catalog> catalog, engine::QuoteTemplate design,
                          l10n::Lang lang)
{
    using engine::Opening;
    QuoteDocument document;
    document.catalog = std::move(catalog);
    document.s = l10n::S(lang);

    document.company = sampleCompany();
    document.assets = sampleBrandImages();
    // The keys carry the system id that position() gives the items; rename it in both places.
    document.assets.insert(QStringLiteral("sys:demo-pvc70:1"), samplePicture(QSize(320, 240), 3));
    document.assets.insert(QStringLiteral("sys:demo-pvc70:2"), samplePicture(QSize(240, 320), 7));

    // A window of two leaves.
    data::QuoteItem window =
        position(engine::Design::columns({Opening::tiltTurnLeft, Opening::turnRight}, 1400, 1500), "P1",
                 "window", "Dritare · 2 fusha", 2, 412.5);
    // A door with a panel below its glass.
    const auto doorLeaf = std::make_shared<const engine::Leaf>("A1", Opening::doorInLeft, engine::Fill::panel,
                                                               std::string("AN-1"));
    data::QuoteItem door =
        position(engine::Design(1000, 2150, doorLeaf, true), "P2", "door", "Derë hyrëse", 1, 1180);
    // A window with a roller shutter and an extension profile below.
    const engine::Design base = engine::Design::single(1200, 1400, Opening::tiltTurnRight);
    // The changes go into a copy made by copyWith; the base design itself stays without shutter or
    // extension.
    engine::Design::Changes changes;
    changes.shutter = engine::Shutter(false, "left", engine::ShutterMount::top, 200,
                                      engine::ShutterDrive::strap, std::string("demo-ROL-PVC"));
    changes.extBottom = 30;
    data::QuoteItem shuttered = position(base.copyWith(changes), "P3", "window", "Dritare", 1, 538.2);
    shuttered.extras = {
        extra("shutter", "Roletë e jashtme PVC", 1.92, "m2", 130.56, 80.64, "demo-ROL-PVC"),
        extra("extension", "Profil shtesë 30 mm · poshtë", 1.2, "m", 4.2, 2.52, "demo-EXT-30")};
    shuttered.notes = QStringLiteral("Kuti e izoluar, ngjyrë antracit.");
    // Glass alone, priced by the square metre.
    data::QuoteItem glass(engine::Design::glass(333, 333, 45.5));
    // Filled by hand, since position() would also set a system and colours, which glass alone does
    // not have.
    glass.position = QStringLiteral("P4");
    glass.kind = QStringLiteral("glass");
    glass.meta.kind = glass.kind;
    glass.name = QStringLiteral("4mm Float / 16 / 4mm Low-E");
    glass.qty = 3;
    glass.unitPrice = 5.05;
    // Rounded from the exact price, not from the rounded unit price: 0.333 × 0.333 × 45.5 is about
    // 5.0455, shown as 5.05, and three of them make 15.14, where 3 × 5.05 would give 15.15.
    glass.lineTotal = 15.14;
    document.items = {window, door, shuttered, glass};
    // Reads the positions, so it must come after the list is filled.
    document.panelImages = QuotePdf::panelImages(document.items);

    data::QuoteRow &quote = document.quote;
    quote.number = QStringLiteral("2026-0142");
    quote.status = QStringLiteral("sent");
    // A fixed moment in UTC, so the sample does not depend on the machine's clock. The validity
    // date below lies 30 days after it.
    quote.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());
    quote.validUntil = QDate(2026, 4, 13);
    // The length is passed along, so the name needs no terminating null.
    quote.templateName = QString::fromUtf8(design.name().data(), qsizetype(design.name().size()));
    quote.language = lang.code();
    quote.title = QStringLiteral("Shtëpia në Bregu i Diellit");
    quote.introText =
        QStringLiteral("Ju falënderojmë për interesimin. Më poshtë gjeni ofertën për dritaret dhe derën.");
    quote.notes = QStringLiteral("Afati i dorëzimit: 3 deri 4 javë nga pagesa e avansit.");
    data::Customer customer;
    customer.name = QStringLiteral("Arben Krasniqi");
    customer.address = QStringLiteral("Rr. Nëna Terezë 12");
    customer.city = QStringLiteral("Prishtinë");
    customer.phone = QStringLiteral("+383 49 555 101");
    quote.customer = customer;
    data::QuoteService transport;
    transport.kind = QStringLiteral("transport");
    transport.name = QStringLiteral("Transporti");
    transport.qty = 1;
    transport.unit = QStringLiteral("paushall");
    transport.price = 40;
    data::QuoteService fitting;
    fitting.kind = QStringLiteral("montim");
    fitting.name = QStringLiteral("Montimi");
    fitting.qty = 4;
    fitting.unit = QStringLiteral("copë");
    fitting.price = 35;
    quote.services = {transport, fitting};

    // Extras are not added separately; a position counts by its line total alone. The positions
    // give 825 + 1180 + 538.2 + 15.14 = 2558.34, and the services add 40 + 140, for a subtotal of
    // 2738.34.
    double subtotal = 0;
    for (const data::QuoteItem &item : document.items)
        subtotal += item.lineTotal;
    for (const data::QuoteService &service : quote.services)
        subtotal += cents(service.qty * service.price);
    quote.subtotal = cents(subtotal);
    quote.discountPct = 5;
    // Each amount is rounded before the next one uses it, so the printed figures add up: discount
    // 136.92, VAT 468.26 on 2601.42, total 3069.68. The factors 0.05 and 0.18 repeat the
    // percentages stored beside them and must change with them.
    quote.discount = cents(quote.subtotal * 0.05);
    quote.vatRate = 18;
    quote.vat = cents((quote.subtotal - quote.discount) * 0.18);
    quote.total = cents(quote.subtotal - quote.discount + quote.vat);
    return document;
}

std::vector<SheetItem> sampleSheetItems(const QuoteDocument &quote)
{
    std::vector<SheetItem> items;
    for (const data::QuoteItem &position : quote.items) {
        SheetItem item(position.design);
        item.position = position.position;
        item.name = position.name;
        item.qty = position.qty;
        item.meta = position.meta;
        // The shutter extra is left out because the order sheet already names a shutter when the
        // design has one; copied here, it would be printed twice. P3 therefore keeps only its
        // extension profile.
        for (const data::ItemExtra &extra : position.extras) {
            if (extra.kind != QLatin1String("shutter"))
                item.extras.push_back(extra);
        }
        items.push_back(std::move(item));
    }
    return items;
}

SampleOrder sampleOrder(const QuoteDocument &quote)
{
    SampleOrder sample;
    sample.order.id = QStringLiteral("sample-order");
    sample.order.number = QStringLiteral("P-") + quote.quote.number;
    // Set before the loop, as every item and unit below copies this status.
    sample.order.status = QStringLiteral("cutting");
    sample.order.createdAt = quote.quote.createdAt;
    sample.order.customer = quote.quote.customer;
    int index = 0;
    for (const data::QuoteItem &position : quote.items) {
        ++index;
        data::OrderItem item(position.design);
        item.position = position.position;
        item.name = position.name;
        item.qty = position.qty;
        item.meta = position.meta;
        item.status = sample.order.status;
        // One unit per piece, with serials from 1. The code joins position and serial, padded to
        // ten digits: the second piece of the first position is U-0000000102. Codes stay distinct
        // as long as no position has more than 100 pieces.
        for (int serial = 1; serial <= position.qty; ++serial)
            item.units.push_back(data::OrderItem::Unit{
                QStringLiteral("U-%1").arg(index * 100 + serial, 10, 10, QLatin1Char('0')),
                QStringLiteral("sample-unit-%1-%2").arg(index).arg(serial), serial, item.status});
        sample.items.push_back(std::move(item));
    }
    return sample;
}

} // namespace mirovel::documents
