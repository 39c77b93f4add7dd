#include "config/ini_document.h"

#include <QStringDecoder>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

qsizetype firstNonBlank(const QByteArray &text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    return i;
}

// The section name of a header line, or nothing for any other line.
std::optional<QByteArray> headerName(const QByteArray &text)
{
    const qsizetype open = firstNonBlank(text);
    if (open >= text.size() || text.at(open) != '[')
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(']');
    if (close <= open)
        return std::nullopt;
    return text.mid(open + 1, close - open - 1).trimmed();
}

// Position of the '=' of a key line, or -1 for a line that holds no key.
qsizetype equalsOf(const QByteArray &text)
{
    const qsizetype start = firstNonBlank(text);
    if (start >= text.size() || text.at(start) == ';' || text.at(start) == '#' || text.at(start) == '[')
        return -1;
    const qsizetype eq = text.indexOf('=', start);
    if (eq <= start)
        return -1;
    for (qsizetype i = start; i < eq; ++i) {
        if (!isBlank(text.at(i)))
            return eq;
    }
    return -1;
}

QByteArray valueAfter(const QByteArray &text, qsizetype eq)
{
    QByteArray value = text.mid(eq + 1);
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    return value.trimmed();
}

bool hasLineBreakOrNul(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    }
    return false;
}

} // namespace

QString IniDocument::decode(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString IniDocument::fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    doc.m_sections.append(Section{});

    qsizetype pos = 0;
    if (bytes.startsWith(kBom)) {
        doc.m_bom = true;
        pos = kBom.size();
    }
    bool eolSeen = false;
    while (pos < bytes.size()) {
        Line line;
        const qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) {
            line.text = bytes.mid(pos);
            line.eol = Eol::None;
            pos = bytes.size();
        } else {
            qsizetype end = nl;
            if (end > pos && bytes.at(end - 1) == '\r') {
                line.eol = Eol::CrLf;
                --end;
            } else {
                line.eol = Eol::Lf;
            }
            line.text = bytes.mid(pos, end - pos);
            pos = nl + 1;
            if (!eolSeen) {
                doc.m_eol = line.eol;
                eolSeen = true;
            }
        }

        if (const auto name = headerName(line.text)) {
            Section section;
            section.header = line;
            const QString folded = fold(decode(*name));
            if (!doc.m_sectionIndex.contains(folded))
                doc.m_sectionIndex.insert(folded, doc.m_sections.size());
            doc.m_sections.append(section);
            continue;
        }
        Section &current = doc.m_sections.last();
        current.lines.append(line);
        if (doc.m_sections.size() > 1)
            doc.indexLine(current, current.lines.size() - 1);
    }
    return doc;
}

void IniDocument::indexLine(Section &section, qsizetype index)
{
    const QByteArray &text = section.lines.at(index).text;
    const qsizetype eq = equalsOf(text);
    if (eq < 0)
        return;
    section.lastKey = index;
    const QString folded = fold(decode(text.left(eq)));
    if (!section.keys.contains(folded))
        section.keys.insert(folded, index);
}

QByteArray IniDocument::serialize() const
{
    const auto ending = [this](Eol eol) -> QByteArray {
        const Eol used = eol == Eol::None ? m_eol : eol;
        return used == Eol::CrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    };

    qsizetype size = m_bom ? kBom.size() : 0;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (i > 0)
            size += m_sections.at(i).header.text.size() + 2;
        for (const Line &line : m_sections.at(i).lines)
            size += line.text.size() + 2;
    }

    QByteArray out;
    out.reserve(size);
    if (m_bom)
        out += kBom;
    const Line *last = nullptr;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section &section = m_sections.at(i);
        if (i > 0) {
            out += section.header.text;
            out += ending(section.header.eol);
            last = &section.header;
        }
        for (const Line &line : section.lines) {
            out += line.text;
            out += ending(line.eol);
            last = &line;
        }
    }
    // A file that ended without a line break keeps ending without one.
    if (last && last->eol == Eol::None)
        out.chop(ending(Eol::None).size());
    return out;
}

const IniDocument::Section *IniDocument::findSection(const QString &section) const
{
    const auto it = m_sectionIndex.constFind(fold(section));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections.at(*it);
}

std::optional<QByteArray> IniDocument::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto it = s->keys.constFind(fold(key));
    if (it == s->keys.cend())
        return std::nullopt;
    const QByteArray &text = s->lines.at(*it).text;
    return valueAfter(text, equalsOf(text));
}

bool IniDocument::isValidSection(const QString &section)
{
    const QString name = section.trimmed();
    return !name.isEmpty() && !name.contains(u']') && !hasLineBreakOrNul(name);
}

bool IniDocument::isValidKey(const QString &key)
{
    const QString name = key.trimmed();
    if (name.isEmpty() || name.contains(u'=') || hasLineBreakOrNul(name))
        return false;
    const QChar first = name.front();
    return first != u'[' && first != u';' && first != u'#';
}

IniDocument::Edit IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!isValidSection(section) || !isValidKey(key))
        return Edit::Rejected;

    QByteArray valueBytes = value.toUtf8();
    for (char &c : valueBytes) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    const QString keyName = key.trimmed();
    const QString foldedKey = fold(keyName);
    if (m_sections.isEmpty())
        m_sections.append(Section{});

    const auto sit = m_sectionIndex.constFind(fold(section));
    if (sit == m_sectionIndex.cend()) {
        Section added;
        added.header = Line{'[' + section.trimmed().toUtf8() + ']', m_eol};
        added.lines.append(Line{keyName.toUtf8() + '=' + valueBytes, m_eol});
        added.keys.insert(foldedKey, 0);
        added.lastKey = 0;
        m_sectionIndex.insert(fold(section), m_sections.size());
        m_sections.append(added);
        return Edit::Changed;
    }

    Section &s = m_sections[*sit];
    const auto kit = s.keys.constFind(foldedKey);
    if (kit != s.keys.cend()) {
        Line &line = s.lines[*kit];
        const qsizetype eq = equalsOf(line.text);
        if (valueAfter(line.text, eq) == valueBytes)
            return Edit::Unchanged;
        line.text = line.text.left(eq).trimmed() + '=' + valueBytes;
        return Edit::Changed;
    }

    // Lines after the last key (blank lines, comments before the next section) stay where they are,
    // and hold no key, so the indexes of the keys do not move.
    const qsizetype at = s.lastKey + 1;
    s.lines.insert(at, Line{keyName.toUtf8() + '=' + valueBytes, m_eol});
    s.keys.insert(foldedKey, at);
    s.lastKey = at;
    return Edit::Changed;
}

QList<IniDocument::KeyRef> IniDocument::keys() const
{
    QList<KeyRef> result;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        const Section &section = m_sections.at(i);
        const QString name = decode(*headerName(section.header.text));
        if (m_sectionIndex.value(fold(name), -1) != i)
            continue;
        for (qsizetype index = 0; index < section.lines.size(); ++index) {
            const QByteArray &text = section.lines.at(index).text;
            const qsizetype eq = equalsOf(text);
            if (eq < 0)
                continue;
            const QString key = decode(text.left(eq)).trimmed();
            if (section.keys.value(fold(key), -1) == index)
                result.append(KeyRef{name, key});
        }
    }
    return result;
}
