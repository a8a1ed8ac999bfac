/*
 * Helpers tell PDFs from photos and prepare a picture for sending or storing, readSketch sends the
 * file to the service, and the two text functions turn an error code into a message. A failed call
 * comes back as a code in the reply rather than as an exception, so callers have one path to
 * handle. The only shared state is the time limit, which readSketch takes when it makes its call.
 */
#include "features/quotes/sketch_reading.h"

#include "data/repo.h"
#include "drawing/image_bytes.h"
#include "features/quotes/sketch_texts.h"

#include <QFileInfo>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

std::chrono::milliseconds s_readingLimit{150'000};

} // namespace

QString pickerFilter()
{
    return QStringLiteral("Photo / PDF (*.jpg *.jpeg *.png *.webp *.pdf *.JPG *.JPEG *.PNG *.WEBP *.PDF)");
}

bool isPdfFile(const QString &name, const QByteArray &bytes)
{
    // Either sign is enough: "scan.PDF" passes by its name alone, and a file without a suffix
    // passes when its bytes begin with "%PDF-".
    if (QFileInfo(name).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return true;
    return bytes.size() > 4 && bytes.startsWith("%PDF");
}

ReadingFile photoToSend(const QByteArray &photo)
{
    if (const std::optional<drawing::ShrunkPhoto> shrunk = drawing::shrinkPhoto(photo))
        return {shrunk->bytes, shrunk->mime};
    // The service may still read what this codec cannot.
    return {photo, QStringLiteral("image/jpeg")};
}

QByteArray photoToStore(const QByteArray &picture)
{
    if (picture.size() <= kMaxStoredPhoto)
        return picture;
    drawing::ImageBounds bounds;
    bounds.fitLongSide = 4000;
    const std::optional<drawing::DecodedImage> decoded = drawing::decodeImage(picture, bounds);
    if (!decoded)
        return {};
    QImage image = decoded->image;
    // Each retry scales the previous image to 0.7 of its sides, about half the pixels, at
    // unchanged quality. From a long side of 4000 the eight tries run 4000, 2800, 1960, 1372, 960,
    // 672, 470 and 329 pixels; a failed encoding uses up a try too.
    for (int attempt = 0; attempt < 8 && !image.isNull(); ++attempt) {
        QByteArray jpeg = drawing::encodeImage(image, "JPEG", drawing::kPhotoQuality);
        if (!jpeg.isEmpty() && jpeg.size() <= kMaxStoredPhoto)
            return jpeg;
        image = image.scaled(image.size() * 0.7, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

std::chrono::milliseconds readingTimeLimit()
{
    return s_readingLimit;
}

void setReadingTimeLimit(std::chrono::milliseconds limit)
{
    s_readingLimit = limit;
}

// The repo is held by reference across the await, so it must outlive the returned task.
QCoro::Task<ReadingReply> readSketch(data::Repo &repo, ReadingFile file, bool glass)
{
    Json body{{"image", file.bytes.toBase64().toStdString()},
              {"media_type", file.mediaType.toStdString()},
              {"company_id", repo.companyId().toStdString()}};
    if (glass)
        body["mode"] = "glass";
    ReadingReply reply;
    Json answer;
    try {
        answer = co_await repo.invoke(QStringLiteral("read-sketch"), body, s_readingLimit);
    } catch (const std::exception &) {
        // Every failure of the call, the network's included, reads as the generic text.
        reply.error = QStringLiteral("failed");
        co_return reply;
    }
    if (!answer.is_object()) {
        reply.error = QStringLiteral("failed");
        co_return reply;
    }
    const auto ok = answer.find("ok");
    // The type is checked before get<bool>, which would throw on a number or a string, and this
    // part is outside the try block. An "ok" of 1 therefore counts as a failure.
    if (ok == answer.end() || !ok->is_boolean() || !ok->get<bool>()) {
        const auto error = answer.find("error");
        if (error == answer.end() || error->is_null())
            reply.error = QStringLiteral("null");
        else if (error->is_string())
            reply.error = QString::fromStdString(error->get<std::string>());
        else
            reply.error = QString::fromStdString(error->dump());
        co_return reply;
    }
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_object()) {
        reply.error = QStringLiteral("failed");
        co_return reply;
    }
    reply.result = *result;
    co_return reply;
}

QString sketchErrorText(const l10n::S &s, const QString &code, bool pdf)
{
    if (code == u"not_configured")
        return texts::notConfigured(s);
    if (code == u"busy")
        return texts::serviceBusy(s);
    if (code == u"too_large")
        return pdf ? texts::pdfTooLarge(s) : texts::photoTooLarge(s);
    // Codes without a text of their own, such as "failed", "null" or a dumped error object, end
    // here.
    return texts::photoUnread(s);
}

QString glassErrorText(const l10n::S &s, const QString &code)
{
    if (code == u"not_configured")
        return texts::notConfigured(s);
    if (code == u"busy")
        return texts::serviceBusy(s);
    if (code == u"too_large")
        return texts::fileTooLarge(s);
    if (code == u"empty")
        return texts::noGlassFound(s);
    return texts::sheetUnread(s);
}

} // namespace mirovel::features::quotes
