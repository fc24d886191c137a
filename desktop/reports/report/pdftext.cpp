/*
 * Copies a finished PDF while mending the maps from glyph codes to characters, so that copied or
 * searched text gives ordinary letters, and adds author, subject and language. writeReadableText
 * finds the cross-reference table from the end of the file, collects replacements for whole
 * objects, and then copies the bytes between them and writes a table with the moved offsets.
 * Source reads the input in pieces, and each Change refers to offsets in the old file. A structure
 * it does not handle is found before the first byte is written, so the input can still be copied
 * as it is.
 */
#include "reports/report/pdftext.h"

#include <QBuffer>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace tv::report
{

namespace
{

// The blocks of compatibility characters a font maps to the glyphs of
// ordinary ones: CJK radicals (supplement and Kangxi), alphabetic and Arabic
// presentation forms (Latin ligatures, Hebrew, Arabic joined shapes).
bool isCompatibilityForm(char32_t c)
{
    // The last range stops at FEFE, so U+FEFF, the byte order mark, is left alone.
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xFB00 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFE);
}

QString readable(const QString& text)
{
    QString out;
    // Normalised one character at a time, because doing the whole text would also change ordinary
    // characters such as a superscript 2. U+FB01 becomes the two letters "fi". Going through UCS-4
    // keeps surrogate pairs together.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        out += isCompatibilityForm(c) ? one.normalized(QString::NormalizationForm_KC) : one;
    }
    return out;
}

QString fromHex(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString text;
    // Two bytes make one UTF-16 unit, high byte first: "00660069" gives "fi". A single byte left
    // over at the end is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return text;
}

// The inverse of fromHex, four upper-case digits a UTF-16 unit: "fi" gives "00660069".
QByteArray toHex(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xff);
    }
    return bytes.toHex().toUpper();
}

// A text string of the document information: UTF-16 with its byte order mark.
QByteArray textString(const QString& text)
{
    // "Hi" becomes <FEFF00480069>. Hex digits need no escaping, whatever the text holds.
    return "<FEFF" + toHex(text) + '>';
}

QByteArray xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The character map of a ToUnicode stream: code to characters, read from its
// bfchar and bfrange sections as the engine writes them. No value when the
// stream holds anything else.
std::optional<QMap<uint, QString>> readCmap(const QByteArray& cmap)
{
    QMap<uint, QString> map;
    // The lazy match ends each section at its nearest "endbf"; a greedy one would swallow all
    // sections up to the last.
    static const QRegularExpression section(
        QStringLiteral("beginbf(char|range)\\s(.*?)endbf(?:char|range)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression hexOrBracket(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    const QString text = QString::fromLatin1(cmap);
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const auto m = s.next();
        const bool range = m.captured(1) == QLatin1String("range");
        QList<QString> tokens; // hex texts, "[" and "]"
        for (auto t = hexOrBracket.globalMatch(m.captured(2)); t.hasNext();) {
            const auto tm = t.next();
            // An empty "<>" captures nothing, just as a bracket does, so the leading "<" is what
            // tells them apart. It is kept as an empty text.
            tokens << (tm.capturedLength(1) || tm.captured(0).startsWith(QLatin1Char('<'))
                           ? tm.captured(1)
                           : tm.captured(0));
        }
        qsizetype i = 0;
        const auto code = [&](qsizetype at) { return tokens.at(at).toUInt(nullptr, 16); };
        while (i < tokens.size()) {
            if (!range) {
                // An entry cut short gives up the whole map, and the caller then leaves that
                // stream as it was.
                if (i + 1 >= tokens.size())
                    return std::nullopt;
                map.insert(code(i), fromHex(tokens.at(i + 1).toLatin1()));
                i += 2;
                continue;
            }
            if (i + 2 >= tokens.size())
                return std::nullopt;
            const uint lo = code(i);
            const uint hi = code(i + 1);
            // A range that runs backwards or spans more than 65536 codes gives up the map.
            if (hi < lo || hi - lo > 0xffff)
                return std::nullopt;
            // The array form lists a text for each code: <0003> <0005> [<0041> <0042> <0043>] maps
            // 3, 4 and 5 to A, B and C. The list's length decides how many codes are set, not hi.
            if (tokens.at(i + 2) == QLatin1String("[")) {
                i += 3;
                for (uint c = lo; i < tokens.size() && tokens.at(i) != QLatin1String("]"); ++c)
                    map.insert(c, fromHex(tokens.at(i++).toLatin1()));
                ++i; // "]"
                continue;
            }
            QString first = fromHex(tokens.at(i + 2).toLatin1());
            // The loop below changes the last character, which an empty text does not have.
            if (first.isEmpty())
                return std::nullopt;
            // Only the last UTF-16 unit counts up: <0010> <0012> <0041> maps 10, 11 and 12 (hex)
            // to A, B and C.
            for (uint c = lo; c <= hi; ++c) {
                map.insert(c, first);
                first.back() = QChar(char16_t(first.back().unicode() + 1));
            }
            i += 3;
        }
    }
    return map;
}

// The stream again, its sections written as single codes.
QByteArray writeCmap(const QByteArray& original, const QMap<uint, QString>& map)
{
    // The caller has checked that both markers are there. What stands before and after the mapping
    // sections is kept byte for byte.
    const qsizetype head = original.indexOf("endcodespacerange");
    const qsizetype tail = original.indexOf("endcmap");
    QByteArray out = original.left(head + qsizetype(qstrlen("endcodespacerange"))) + '\n';
    QList<uint> codes = map.keys();
    // The CMap format allows at most 100 entries a section, so 250 codes make sections of 100, 100
    // and 50. Single codes are used because mended texts need not run on from one another as a
    // range's do.
    for (qsizetype at = 0; at < codes.size(); at += 100) {
        const qsizetype n = std::min<qsizetype>(100, codes.size() - at);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = at; k < at + n; ++k)
            out += '<' + QByteArray::number(codes[k], 16).toUpper().rightJustified(4, '0') + "> <" +
                   toHex(map.value(codes[k])) + ">\n";
        out += "endbfchar\n";
    }
    return out + original.mid(tail);
}

// One object of the file: where it starts and where it ends, "N 0 obj" to
// the line end after "endobj".
struct Object {
    // Stays -1 when the object was not found; callers test for a start below 0.
    qint64 start = -1;
    qint64 end = -1;
};

// Replaces the bytes from start up to, not including, end. Both are offsets in the old file,
// whatever other changes do.
struct Change {
    qint64 start;
    qint64 end;
    QByteArray text;
};

// The file read where it is needed, never whole: a report's page streams run
// to hundreds of megabytes and only its small objects are looked at.
class Source
{
public:
    // Keeps a reference, so the device must outlive this object. It must be seekable, and its size
    // is taken once, here.
    explicit Source(QIODevice& in) : m_in(in), m_size(in.size()) {}

    qint64 size() const { return m_size; }

    QByteArray read(qint64 at, qint64 n)
    {
        // The position is clamped first, since the length's limit depends on it. Asking for 100
        // bytes at 5000 of a 5050-byte file gives 50.
        at = qBound<qint64>(0, at, m_size);
        n = qBound<qint64>(0, n, m_size - at);
        if (n == 0 || !m_in.seek(at))
            return {};
        return m_in.read(n);
    }

    // Where `what` next starts from `at` on, read a piece at a time; -1 when
    // nowhere.
    qint64 indexOf(const QByteArray& what, qint64 at)
    {
        constexpr qint64 kPiece = 64 * 1024;
        while (at < m_size) {
            // Pieces overlap by the length of `what`, so a match across a border is not missed:
            // "endobj" starting at byte 65535 still lies whole in the first piece.
            const QByteArray piece = read(at, kPiece + what.size());
            if (piece.size() < what.size())
                return -1;
            const qsizetype found = piece.indexOf(what);
            if (found >= 0)
                return at + found;
            at += kPiece;
        }
        return -1;
    }

    // An object not found spans no bytes and reads as empty.
    QByteArray text(const Object& o) { return read(o.start, o.end - o.start); }

    Object objectAt(qint64 offset)
    {
        Object o;
        // Offsets of 0 or less mean no object, which covers the -1 that marks free entries.
        const qint64 end = offset > 0 ? indexOf("endobj", offset) : -1;
        if (end < 0)
            return o;
        o.start = offset;
        // Past the six letters of "endobj", and past one line end if there is one, so a
        // replacement takes over the whole line.
        o.end = end + 6;
        if (read(o.end, 1) == "\n")
            ++o.end;
        return o;
    }

    // The first bytes of the object at `offset`, at most `limit` and never
    // past its "endobj": enough to tell a font's dictionary.
    QByteArray head(qint64 offset, qint64 limit)
    {
        if (offset <= 0)
            return {};
        // Seven bytes more than the limit leave room for "endobj" and its line end just behind it.
        const QByteArray h = read(offset, limit + 7);
        const qsizetype end = h.indexOf("endobj");
        // No end in sight: the object is longer than the limit and is cut there, or the file
        // stopped first and it counts as empty.
        if (end < 0)
            return h.size() > limit ? h.left(limit) : QByteArray();
        qsizetype length = end + 6;
        if (length < h.size() && h.at(length) == '\n')
            ++length;
        return h.left(std::min<qsizetype>(length, limit));
    }

private:
    QIODevice& m_in;
    qint64 m_size;
};

// A dictionary object with entries added before its closing ">>".
std::optional<Change> withEntries(Source& pdf, const Object& o, const QByteArray& entries)
{
    if (o.start < 0 || entries.isEmpty())
        return std::nullopt;
    const QByteArray text = pdf.text(o);
    // A stream's data could hold a ">>" of its own, so the last one would not surely close the
    // dictionary.
    if (text.contains("endstream"))
        return std::nullopt;
    // The last ">>" closes the outermost dictionary; nested ones close before it.
    const qsizetype close = text.lastIndexOf(">>");
    if (close < 0)
        return std::nullopt;
    return Change{o.start, o.end, text.left(close) + entries + text.mid(close)};
}

// Copies the bytes from `from` to `to` of the source in pieces.
bool copyThrough(Source& pdf, QIODevice& out, qint64 from, qint64 to)
{
    constexpr qint64 kPiece = 1024 * 1024;
    while (from < to) {
        const QByteArray piece = pdf.read(from, std::min(kPiece, to - from));
        // Bytes are still due here, so an empty piece means the read failed. A short but non-empty
        // piece just makes the loop go round again.
        if (piece.isEmpty() || out.write(piece) != piece.size())
            return false;
        from += piece.size();
    }
    return true;
}

} // namespace

// German in Germany gives "de-DE", and a locale without a territory just the language. The C
// locale names no language, so it counts as US English.
QString languageTag(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QStringLiteral("en-US");
    QString tag = QLocale::languageToCode(locale.language());
    if (locale.territory() != QLocale::AnyTerritory)
        tag += QLatin1Char('-') + QLocale::territoryToCode(locale.territory());
    return tag;
}

// Builds the metadata packet as XML text. Empty fields are left out whole, and the values are
// escaped, since a title with "&" or "<" would otherwise break the XML.
QByteArray xmpMetadata(const PdfInfo& info)
{
    QByteArray x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                   "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
                   "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
    const auto alt = [](const char* name, const QString& value) -> QByteArray {
        if (value.isEmpty())
            return {};
        return QByteArray("<dc:") + name + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
               xmlEscaped(value) + "</rdf:li></rdf:Alt></dc:" + name + ">\n";
    };
    x += alt("title", info.title);
    x += alt("description", info.subject);
    if (!info.author.isEmpty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + xmlEscaped(info.author) +
             "</rdf:li></rdf:Seq></dc:creator>\n";
    if (!info.language.isEmpty())
        x += "<dc:language><rdf:Bag><rdf:li>" + xmlEscaped(info.language) +
             "</rdf:li></rdf:Bag></dc:language>\n";
    x += "<xmp:CreatorTool>Tickvale</xmp:CreatorTool>\n"
         "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// Works in three steps: read the table of offsets, collect the changes, then write. A false return
// can leave `out` partly written, so the caller must discard it; a true one may also mean a plain
// copy.
bool writeReadableText(QIODevice& in, QIODevice& out, const PdfInfo& info)
{
    Source pdf(in);
    // Only usable while nothing has been written to `out`, as it copies from the start.
    const auto unchanged = [&] { return copyThrough(pdf, out, 0, pdf.size()); };
    // The cross-reference table: each object's offset, in object order.
    constexpr qint64 kTail = 1024;
    // The pointer to the table stands at the end of a PDF, so the tail is enough. A file shorter
    // than that is read from 0.
    const qint64 tailAt = std::max<qint64>(0, pdf.size() - kTail);
    const qsizetype inTail = pdf.read(tailAt, kTail).lastIndexOf("startxref");
    if (inTail < 0)
        return unchanged();
    const qint64 startxref = tailAt + inTail;
    bool ok = false;
    // Skips the nine letters of "startxref" and takes the first line after them: "\n5120\n%%EOF"
    // gives 5120.
    const qint64 xref =
        pdf.read(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // A table kept as a compressed stream does not begin with "xref", so such a file is copied as
    // it is.
    if (!ok || xref <= 0 || xref >= startxref || !pdf.read(xref, 4).startsWith("xref"))
        return unchanged();
    // The table and the trailer: some twenty bytes an object, however long
    // the pages are.
    const QByteArray table = pdf.read(xref, startxref - xref);
    const qsizetype trailerAt = table.indexOf("trailer");
    if (trailerAt < 0)
        return unchanged();
    QList<qint64> offsets;             // by object number; -1: free
    QMap<int, QByteArray> freeEntries; // the lines of free objects as they are
    {
        const QList<QByteArray> lines = table.left(trailerAt).split('\n');
        qsizetype i = 1;
        while (i < lines.size()) {
            const QList<QByteArray> head = lines.at(i).simplified().split(' ');
            if (head.size() != 2)
                break;
            const int first = head.at(0).toInt();
            const int count = head.at(1).toInt();
            if (first != offsets.size())
                return unchanged(); // a table of several sections: left as it is
            for (int k = 0; k < count; ++k) {
                const QByteArray e = lines.value(i + 1 + k);
                if (e.size() < 18)
                    return unchanged();
                // An entry is ten digits of offset, a space, five of generation and a space, which
                // puts the letter at index 17: "n" for in use, anything else taken as free.
                if (e.at(17) == 'n') {
                    offsets << e.left(10).toLongLong();
                } else {
                    freeEntries.insert(int(offsets.size()), e);
                    offsets << -1;
                }
            }
            i += 1 + count;
        }
    }
    const QByteArray trailerDict = table.mid(trailerAt);
    // Finds the object number behind a key of the trailer: "/Info 5 0 R" gives 5. A missing key or
    // a generation other than 0 gives -1, which object() turns into an empty Object, so no change
    // comes of it.
    const auto reference = [&](const QByteArray& key) -> int {
        static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)\\s+0\\s+R"));
        const qsizetype at = trailerDict.indexOf(key);
        if (at < 0)
            return -1;
        const auto m = number.match(QString::fromLatin1(trailerDict.mid(at + key.size(), 24)));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const auto object = [&](int n) {
        return n >= 0 && n < offsets.size() ? pdf.objectAt(offsets.at(n)) : Object{};
    };

    QList<Change> changes;
    // The character maps of the fonts.
    QList<int> maps;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    for (int n = 0; n < offsets.size(); ++n) {
        // 4096 bytes are enough to tell a font's dictionary, so long page streams are not read
        // through here.
        const QByteArray text = pdf.head(offsets.at(n), 4096);
        if (!text.contains("/ToUnicode") || text.contains("endstream"))
            continue;
        const auto m = toUnicode.match(QString::fromLatin1(text));
        // Fonts may share a map. Listing it twice would make two changes to the same bytes, and
        // the overlap check below would then drop all mending.
        if (m.hasMatch() && !maps.contains(m.captured(1).toInt()))
            maps << m.captured(1).toInt();
    }
    for (const int n : maps) {
        const Object o = object(n);
        if (o.start < 0)
            continue;
        const QByteArray text = pdf.text(o);
        const qsizetype begin = text.indexOf("stream\n");
        const qsizetype end = text.lastIndexOf("endstream");
        // A stream with a filter is encoded and cannot be read as text, so it stays as it is.
        if (begin < 0 || end < begin || text.left(begin).contains("/Filter"))
            continue;
        // 7 is the length of "stream" and its line end.
        const QByteArray cmap = text.mid(begin + 7, end - begin - 7);
        if (!cmap.contains("endcodespacerange") || !cmap.contains("endcmap"))
            continue;
        std::optional<QMap<uint, QString>> map = readCmap(cmap);
        if (!map)
            continue;
        bool changed = false;
        for (auto it = map->begin(); it != map->end(); ++it) {
            const QString r = readable(*it);
            if (r != *it) {
                *it = r;
                changed = true;
            }
        }
        // A map that already reads well keeps its original bytes.
        if (!changed)
            continue;
        const QByteArray mended = writeCmap(cmap, *map);
        // The object is written anew with a dictionary of its own, because /Length must give the
        // mended size. It keeps its number, so the fonts' references still hold.
        changes << Change{o.start, o.end,
                          QByteArray::number(n) + " 0 obj\n<< /Length " +
                              QByteArray::number(mended.size()) + " >>\nstream\n" + mended +
                              "endstream\nendobj\n"};
    }
    // The author and subject in the document information, the language in
    // the catalogue.
    QByteArray infoEntries;
    if (!info.author.isEmpty())
        infoEntries += "/Author " + textString(info.author) + '\n';
    if (!info.subject.isEmpty())
        infoEntries += "/Subject " + textString(info.subject) + '\n';
    // With neither author nor subject the entries are empty, and withEntries makes no change.
    if (auto c = withEntries(pdf, object(reference("/Info")), infoEntries))
        changes << *c;
    if (!info.language.isEmpty())
        if (auto c = withEntries(pdf, object(reference("/Root")),
                                 "/Lang " + textString(info.language) + '\n'))
            changes << *c;
    if (changes.isEmpty())
        return unchanged();

    // Gathered by kind, not by place, while the copying below goes through the file once from
    // front to back.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.start < b.start; });
    // Checked before anything is written, so a file it cannot mend is still
    // copied whole.
    qint64 at = 0;
    for (const Change& c : changes) {
        // Two changes to the same bytes, as when two references name one object, cannot both be
        // applied.
        if (c.start < at)
            return unchanged();
        at = c.end;
    }
    // Only the part before the table is copied with changes, so none may reach into it.
    if (at > xref)
        return unchanged();
    at = 0;
    qint64 written = 0;
    QList<std::pair<qint64, qint64>> shifts; // from this old offset on, by this much
    qint64 shift = 0;
    for (const Change& c : changes) {
        if (!copyThrough(pdf, out, at, c.start) || out.write(c.text) != c.text.size())
            return false;
        written += c.start - at + c.text.size();
        at = c.end;
        // Adds up over the changes. Bytes 100 to 150 replaced by 80 bytes give (150, 30); 300 to
        // 340 then replaced by 30 bytes give (340, 20).
        shift += c.text.size() - (c.end - c.start);
        shifts << std::make_pair(c.end, shift);
    }
    if (!copyThrough(pdf, out, at, xref))
        return false;
    written += xref - at;
    const auto moved = [&](qint64 offset) {
        // The last change that ends at or before the offset.
        const auto after = std::upper_bound(
            shifts.cbegin(), shifts.cend(), offset,
            [](qint64 o, const std::pair<qint64, qint64>& s) { return o < s.first; });
        // With those two shifts, offset 100 stays, 150 becomes 180, 300 becomes 330 and 400
        // becomes 420. A changed object's own start moves only by the changes before it.
        return offset + (after == shifts.cbegin() ? 0 : std::prev(after)->second);
    };
    // `written` has counted the bytes put out so far, so the new table starts here, provided `out`
    // began empty.
    const qint64 newXref = written;
    QByteArray tail = "xref\n0 " + QByteArray::number(offsets.size()) + '\n';
    tail.reserve(tail.size() + offsets.size() * 20 + trailerDict.size() + 64);
    for (int n = 0; n < offsets.size(); ++n) {
        // Entries must be 20 bytes each, since readers find them by position. The split took the
        // line end off a free entry, so it is padded to 19 and gets it back.
        if (offsets.at(n) < 0)
            tail += freeEntries.value(n).left(20).leftJustified(19) + '\n';
        else
            tail +=
                QByteArray::number(moved(offsets.at(n))).rightJustified(10, '0') + " 00000 n \n";
    }
    // The trailer is kept word for word: no object was added or renumbered, so its count and
    // references still hold. Only the table's position is new.
    tail += trailerDict + "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out.write(tail) == tail.size();
}

QByteArray withReadableText(const QByteArray& pdf, const PdfInfo& info)
{
    // QBuffer wants a byte array it may change, so it gets a copy. The untouched original is
    // returned if the mending fails.
    QByteArray copy = pdf;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    QByteArray mended;
    QBuffer out(&mended);
    out.open(QIODevice::WriteOnly);
    if (!writeReadableText(in, out, info))
        return pdf;
    return mended;
}

} // namespace tv::report
