// The find and replace window's histories.
#include "guilib/src/findreplacedialog.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace kelvorxd {

void StringCache::addEntry(const std::string& entry)
{
    if (!empty() && front() == entry)
        return;
    erase(std::remove(begin(), end(), std::string()), end());
    if (const auto it = std::find(begin(), end(), entry); it != end())
        erase(it);
    insert(begin(), entry);
    if (int(size()) > maxCacheSize_)
        pop_back();
}

CacheComboBox::CacheComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::InsertAtTop);
    if (QCompleter* c = completer()) {
        c->setCompletionMode(QCompleter::PopupCompletion);
        c->setCaseSensitivity(Qt::CaseSensitive);
    }
    const QFontMetrics metrics(font());
    setMinimumWidth(metrics.horizontalAdvance(QString(15, QLatin1Char('*'))));
    setMaximumWidth(metrics.horizontalAdvance(QString(80, QLatin1Char('*'))));
    reloadCache_();
}

void CacheComboBox::reloadCache_()
{
    clear();
    setMaxVisibleItems(int(cache_.size()));
    setMaxCount(int(cache_.size()));
    for (const std::string& entry : cache_)
        QComboBox::addItem(QString::fromStdString(entry));
    if (!cache_.empty())
        setEditText(QString::fromStdString(cache_.front()));
}

void CacheComboBox::addEntry(const std::string& entry)
{
    cache_.addEntry(entry);
    reloadCache_();
}

void CacheComboBox::addEntry()
{
    const std::string text = getEntry();
    if (!text.empty())
        addEntry(text);
}

std::string CacheComboBox::getEntry() const
{
    return lineEdit() ? lineEdit()->text().toStdString() : std::string();
}

std::string CacheComboBox::queryEntry()
{
    addEntry();
    return getEntry();
}

} // namespace kelvorxd
