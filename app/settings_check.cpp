// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The check of the text Qt wrote to a settings file; see settings_check.h.
#include "app/settings_check.h"

#include "app/file_ops.h"
#include "app/qt_settings_cache.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <optional>

namespace hourwell {

namespace {

using Shape = ExpectedSettingsText::Shape;
using ValuePrint = ExpectedSettingsText::ValuePrint;

// Lines longer than this are compared with the old file's. Qt's buffer is 16 KiB; the margin costs nothing.
constexpr qsizetype _long_line = 4096;
// A value longer than this may make a long line: Qt escapes a character as up to eight.
constexpr qsizetype _long_value = _long_line / 8;

// What Qt's reader returns for a value Qt's writer wrote, where that is certain: numbers and bools come back as
// text, a list of one as that one text. Nothing for types that are not checked.
std::optional<QVariant> as_read_back(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return QVariant(value.toString());
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QPoint:
    case QMetaType::QSize:
    case QMetaType::QRect:
        return value;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.size() == 1)
            return QVariant(list.first());
        return list.isEmpty() ? std::nullopt : std::optional<QVariant>(value);
    }
    default:
        return std::nullopt;
    }
}

ValuePrint print_of(const QVariant &value)
{
    ValuePrint print{value.metaType().id(), 0, 0};
    switch (print.type) {
    case QMetaType::QString: {
        const QString text = value.toString();
        print.length = text.size();
        print.hash = qHash(QStringView(text), 0);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        print.length = bytes.size();
        print.hash = qHash(QByteArrayView(bytes), 0);
        break;
    }
    case QMetaType::QStringList:
        for (const QString &text : value.toStringList()) {
            print.length += text.size() + 1;
            print.hash = qHashMulti(print.hash, QStringView(text));
        }
        break;
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        print.length = bytes.size();
        print.hash = qHash(QByteArrayView(bytes), 0);
        break;
    }
    }
    return print;
}

// The shape of Qt's text for these keys: Qt groups a key by what comes before its first slash.
Shape shape_of_keys(const QStringList &keys)
{
    QSet<QString> groups;
    for (const QString &key : keys) {
        const qsizetype slash = key.indexOf('/');
        groups.insert(slash < 0 ? QString() : key.left(slash));
    }
    return {groups.size(), keys.size(), true};
}

bool has_long_value(const SettingsValues &values)
{
    const auto length_of = [](const QVariant &value) {
        switch (value.metaType().id()) {
        case QMetaType::QStringList: {
            const QStringList list = value.toStringList();
            return std::accumulate(list.cbegin(), list.cend(), qsizetype(0),
                                   [](qsizetype sum, const QString &text) { return sum + text.size() + 2; });
        }
        case QMetaType::QByteArray:
            return value.toByteArray().size();
        default:
            return value.toString().size();
        }
    };
    return std::any_of(values.cbegin(), values.cend(),
                       [&](const auto &entry) { return entry.first.size() + length_of(entry.second) > _long_value; });
}

// A file's lines: its shape, and its long lines, each as its length and a hash of its bytes, in file order.
struct FileLines
{
    Shape shape;
    QList<std::pair<qsizetype, quint64>> long_lines;
};

// Measures a file's lines chunk by chunk, so that a line of any length is hashed (64-bit FNV-1a) without a copy.
class LineScan
{
public:
    bool take(const char *data, qsizetype size)
    {
        for (const char *end = data + size; data < end;) {
            if (!in_line) {
                in_line = true;
                if (*data != '\n')
                    ++(*data == '[' ? lines.shape.headers : lines.shape.entries);
            }
            const auto *feed = static_cast<const char *>(std::memchr(data, '\n', size_t(end - data)));
            const char *stop = feed ? feed : end;
            add(data, stop);
            data = stop;
            if (feed) {
                end_line(true);
                ++data;
            }
        }
        return true;
    }
    FileLines finish()
    {
        if (in_line)
            end_line(false);
        return lines;
    }

private:
    static constexpr quint64 _fnv_offset_basis = 0xcbf29ce484222325ULL;
    static constexpr quint64 _fnv_prime = 0x100000001b3ULL;

    void add(const char *from, const char *to)
    {
        length += to - from;
        for (; from < to; ++from)
            hash = (hash ^ quint8(*from)) * _fnv_prime;
    }
    void end_line(bool with_feed)
    {
        if (length > _long_line)
            lines.long_lines.append({length, hash});
        lines.shape.last_line_ends = with_feed;
        length = 0;
        hash = _fnv_offset_basis;
        in_line = false;
    }

    FileLines lines;
    qsizetype length = 0;
    quint64 hash = _fnv_offset_basis;
    bool in_line = false;
};

std::optional<FileLines> lines_of_file(int fd)
{
    LineScan scan;
    if (!read_all(fd, [&](const char *data, qsizetype size) { return scan.take(data, size); }))
        return std::nullopt;
    return scan.finish();
}

// The lines of the file at path, read without following a symlink; none for an empty path.
std::optional<FileLines> lines_of_old_file(const QByteArray &path)
{
    if (path.isEmpty())
        return FileLines();
    const Descriptor old(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return old.valid() ? lines_of_file(old.get()) : std::nullopt;
}

} // namespace

ExpectedSettingsText::ExpectedSettingsText(const QSettings &written, const SettingsValues &set)
    : long_values_set(has_long_value(set))
{
    const QStringList keys = written.allKeys();
    shape = shape_of_keys(keys);
    for (const QString &key : keys)
        if (const std::optional<QVariant> back = as_read_back(written.value(key)))
            values.append({key, print_of(*back)});
}

bool ExpectedSettingsText::is_whole(int fd, const QByteArray &old_file) const
{
    const std::optional<FileLines> lines = lines_of_file(fd);
    if (!lines || !(lines->shape == shape))
        return false;
    if (!long_values_set) {
        const std::optional<FileLines> old_lines = lines_of_old_file(old_file);
        if (old_lines && lines->long_lines == old_lines->long_lines)
            return true;
    }
    return values_read_back(fd);
}

bool ExpectedSettingsText::values_read_back(int fd) const
{
    const QtSettingsPath reading(fd);
    if (!reading.valid())
        return false;
    const QSettings file(reading.path(), QSettings::IniFormat);
    return file.status() != QSettings::AccessError &&
           std::all_of(values.cbegin(), values.cend(),
                       [&](const auto &entry) { return print_of(file.value(entry.first)) == entry.second; });
}

bool settings_text_is_whole(const QString &file, const QSettings &meant, const SettingsValues &set, const QString &old)
{
    const Descriptor text(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    return text.valid() && ExpectedSettingsText(meant, set).is_whole(text.get(), QFile::encodeName(old));
}

} // namespace hourwell
