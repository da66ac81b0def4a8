#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

// Reads delimited text as RFC 4180 defines it (quoted fields, doubled quotes, line breaks inside
// quotes, CR LF or LF line ends), so tests check written files the way a spreadsheet reads them.
// A field that is malformed (text after a closing quote) makes the result empty.
inline std::vector<QStringList> ReadDelimited(const QString& text, QChar separator) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool after_quote = false;
    bool record_open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                    after_quote = true;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == separator) {
            record.append(field);
            field.clear();
            after_quote = false;
            record_open = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            record.append(field);
            records.push_back(record);
            record.clear();
            field.clear();
            after_quote = false;
            record_open = false;
        } else if (c == QLatin1Char('"') && field.isEmpty() && !after_quote) {
            quoted = true;
            record_open = true;
        } else if (after_quote) {
            return {};
        } else {
            field.append(c);
            record_open = true;
        }
    }
    if (quoted) {
        return {};
    }
    if (record_open || !field.isEmpty()) {
        record.append(field);
        records.push_back(record);
    }
    return records;
}
