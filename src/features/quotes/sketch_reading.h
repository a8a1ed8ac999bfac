#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::quotes {

/** The largest PDF a sketch reading sends. */
inline constexpr qsizetype kMaxSketchPdf = 4'194'304;
/** The largest picture stored with a reading (base64 of at most this many bytes). */
inline constexpr qsizetype kMaxStoredPhoto = 2 * 1024 * 1024;

/** The largest file the pickers of the readings read; the service takes at most 4 MiB anyway. */
inline constexpr qsizetype kMaxPickedFile = 64 * 1024 * 1024;

/** The file picker's filter of the readings: photos (jpg, jpeg, png, webp) and PDFs, in either case. */
QString pickerFilter();

/** The bytes a reading sends and their media type. */
struct ReadingFile
{
    QByteArray bytes;
    QString mediaType;
};

/** Whether a picked file is a PDF: its name ends in ".pdf" in any case, or its bytes (more than 4)
 *  begin with "%PDF". */
bool isPdfFile(const QString &name, const QByteArray &bytes);

/** A photo as a reading sends it: shrunk to a JPEG (1600 px at most, quality 82), or, when its bytes
 *  cannot be decoded, the bytes unchanged, still labelled "image/jpeg". Heavy: run off the UI thread. */
ReadingFile photoToSend(const QByteArray &photo);

/** The picture kept with a stored reading: the bytes as they are when they fit the stored photo,
 *  else re-encoded as JPEG (smaller until it fits), so a large first page of a PDF keeps its reading;
 *  empty when nothing fits. Heavy: run off the UI thread. */
QByteArray photoToStore(const QByteArray &picture);

/** What one reading came to: the result object, or an error code (the service's, "null" when its
 *  reply had none, "failed" for a failed call or a reply of another shape). */
struct ReadingReply
{
    std::optional<Json> result;
    QString error;
};

/** How long the app waits for a reading: longer than the service's own limit on the model (120 s),
 *  so that the service's "busy" comes first. Tests shorten it. */
std::chrono::milliseconds readingTimeLimit();
void setReadingTimeLimit(std::chrono::milliseconds limit);

/** Calls `read-sketch` for the repo's company with the file (mode "glass" when `glass`) and reads its
 *  envelope: only a boolean true `ok` with an object `result` is a result. Never throws. */
QCoro::Task<ReadingReply> readSketch(data::Repo &repo, ReadingFile file, bool glass);

/** The sketch page's text for an error code; `pdf` chooses the PDF form of "too_large". */
QString sketchErrorText(const l10n::S &s, const QString &code, bool pdf);
/** The glass list import's text for an error code ("empty" included). */
QString glassErrorText(const l10n::S &s, const QString &code);

} // namespace mirovel::features::quotes
