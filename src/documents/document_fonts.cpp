#include "documents/document_fonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QStringList>

// Q_INIT_RESOURCE must be used outside any namespace; the faces live in a static library.
static void initDocumentFonts()
{
    Q_INIT_RESOURCE(document_fonts);
}

namespace mirovel::documents {

namespace {

/** The family names of the registered faces; empty when a face could not be registered, in which
 *  case Qt's default family stands in and the document still builds. */
struct Families
{
    QString sans;
    QString mono;
};

QString registerFace(const QString &resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

const Families &families()
{
    // Registered once: a thread-safe static, read by every document after the first.
    static const Families registered = [] {
        initDocumentFonts();
        return Families{registerFace(QStringLiteral(":/document_fonts/Geist.ttf")),
                        registerFace(QStringLiteral(":/document_fonts/GeistMono.ttf"))};
    }();
    return registered;
}

} // namespace

QFont documentFont(Face face, double size, double spacing)
{
    const Families &names = families();
    QFont font(face == Face::mono ? names.mono : names.sans);
    font.setPointSizeF(size);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // Outlines at their design metrics: the widths measured are the widths printed.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "fi" prints as two letters, so a reader's search and copy find "Superficie" and
    // "Gesamtfläche" in the file; documents are written in Latin scripts, which need no shaping.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

const QPaintDevice *pointDevice()
{
    // 2835 dots per metre is 72.009 dpi, which the image reports as 72.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

} // namespace mirovel::documents
