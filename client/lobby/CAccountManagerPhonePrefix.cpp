// The dialling-code models of the account controller: the server's list of
// groups into the phone-prefix model, and the search model for a text.
#include "lobby/CAccountManager.h"

#include "common/ClientLog.h"
#include "lobby/JQmlTableModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Shown as the group title and also compared in model_init to recognise the popular group, so both
// uses must keep the same text.
const QString kPopularTitle = QStringLiteral("热门");
const QString kNotFoundText = QStringLiteral("没有找到相关的国家或地区");
// Lower limit for an entry's maximum number length, also used when the server sends none.
constexpr int kMinMaxLength = 11;
constexpr int kEntryColumns = 5;

// A row that cannot be chosen: the text, then empty cells up to `columns`.
QList<QStandardItem *> hintRow(const QString &text, int pixelSize, int columns)
{
    QList<QStandardItem *> row;
    auto *first = new QStandardItem(text);
    first->setData(1, JQmlTableModel::kNoSelectRole);
    first->setData(pixelSize, JQmlTableModel::kTextPixelSizeRole);
    row << first;
    // Padding keeps the row as wide as a normal entry, so every column has an item.
    while (row.size() < columns)
        row << new QStandardItem(QString());
    return row;
}
} // namespace

int CAccountManager::model_init(QString json_str)
{
    if (!m_phonePrefixModel || json_str.isEmpty()) {
        LOG_ERROR("[CLIENT] phone_prefix_model_: %lld, Internationale Phone json string empty, size:%d",
                  static_cast<long long>(reinterpret_cast<quintptr>(m_phonePrefixModel)), json_str.size());
        return -1;
    }
    // Cleared before parsing: text that is not a JSON object leaves an empty model and still
    // returns 0.
    m_phonePrefixModel->clear();
    const QJsonObject list = QJsonDocument::fromJson(json_str.toUtf8()).object();
    for (const QJsonValue &groupValue : list.value(QLatin1String("data")).toArray()) {
        if (!groupValue.isObject())
            continue;
        const QJsonObject group = groupValue.toObject();
        QString title = group.value(QLatin1String("name")).toString().trimmed();
        if (title.compare(QLatin1String("HOT"), Qt::CaseInsensitive) == 0)
            title = kPopularTitle;
        // The title is a row of its own above its entries. It has no search text, so model_search
        // does not find it.
        m_phonePrefixModel->appendRow(hintRow(title, 16, kEntryColumns));

        for (const QJsonValue &entryValue : group.value(QLatin1String("data")).toArray()) {
            if (!entryValue.isObject())
                continue;
            const QJsonObject entry = entryValue.toObject();
            const QString name = entry.value(QLatin1String("name")).toString();
            const QString code = entry.value(QLatin1String("code")).toString();
            const QString regex = entry.value(QLatin1String("regex")).toString();
            // Raises short or missing lengths: 0 and 8 both become 11, while 15 stays 15.
            const int maxLength = qMax(entry.value(QLatin1String("maxLength")).toInt(0), kMinMaxLength);
            auto *nameItem = new QStandardItem(name);
            // Entries of the popular group get no search text, so a country listed there and in
            // its own group is found once. Elsewhere the text is name, plus sign and code, such as
            // "France+33", so either part or "+33" matches.
            if (title != kPopularTitle)
                nameItem->setData(name + QLatin1Char('+') + code, JQmlTableModel::kSearchRole);
            auto *lengthItem = new QStandardItem;
            // Set through the display role to stay a number; the text constructor would turn it
            // into a string.
            lengthItem->setData(maxLength, Qt::DisplayRole);
            m_phonePrefixModel->appendRow(
                { nameItem, new QStandardItem(code),
                  new QStandardItem(entry.value(QLatin1String("codeName")).toString()),
                  new QStandardItem(regex), lengthItem });
            // The first entry with code 86 supplies the default, and only while none is set, so a
            // later reload does not overwrite a chosen one.
            if (m_defaultRegex.isEmpty() && code == QLatin1String("86"))
                setDefaultRegex(regex.trimmed());
        }
    }
    return 0;
}

int CAccountManager::model_search(QString key_str)
{
    m_phonePrefixSearchModel->clear();
    // The old results are already gone here, so a blank text also empties the list.
    if (key_str.trimmed().isEmpty())
        return -1;
    // Looks through the first column only, where the search text sits. The -1 asks for every hit,
    // not just the first.
    const QModelIndexList hits = m_phonePrefixModel->rowCount() == 0
        ? QModelIndexList()
        : m_phonePrefixModel->match(m_phonePrefixModel->index(0, 0), JQmlTableModel::kSearchRole, key_str, -1,
                                    Qt::MatchContains | Qt::MatchWrap);
    const int columns = m_phonePrefixModel->columnCount();
    for (const QModelIndex &hit : hits) {
        QList<QStandardItem *> row;
        for (int column = 0; column < columns; ++column) {
            const QStandardItem *cell = m_phonePrefixModel->item(hit.row(), column);
            // Cloned because the original items belong to the prefix model, and an item cannot be
            // in two models.
            row << (cell ? cell->clone() : new QStandardItem);
        }
        m_phonePrefixSearchModel->appendRow(row);
    }
    qDebug() << "CAccountManager::model_search" << hits.size() << m_phonePrefixSearchModel->rowCount()
             << m_phonePrefixModel->rowCount();
    // An empty result shows one hint row instead, at least five cells wide even when the prefix
    // model has no columns yet.
    if (m_phonePrefixSearchModel->rowCount() == 0)
        m_phonePrefixSearchModel->appendRow(hintRow(kNotFoundText, 20, qMax(columns, kEntryColumns)));
    return 0;
}
