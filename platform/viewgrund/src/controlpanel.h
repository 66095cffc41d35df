// The control panel beside a page: ControlPanel2 holds the entries of the pages; an entry that
// holds sets (ControlPanelEntrySetContainer) shows one of them at a time; ControlSet is a group
// of controls with a name, caption, icon and tool tip; ControlSetStacker stacks sets one above
// the other by their stretch factors; ControlSetInfo shows lines of information.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QAction;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace kelvor {

class ControlPanelEntry;
class ControlPanelEntrySetContainer;
class IPage;

// The panel: entries one above the other; the first panel made is global_.
class ControlPanel2 : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel2(QWidget* parent = nullptr);
    ~ControlPanel2() override;
    static ControlPanel2* global_;

    // Takes the entry into the panel (the panel becomes its parent).
    void addEntry(ControlPanelEntry* entry);
    QList<ControlPanelEntry*> entries() const;

private:
    QVBoxLayout* layout_;
    QList<QPointer<ControlPanelEntry>> entries_;
};

// One entry of the panel; shown and hidden as its page asks.
class ControlPanelEntry : public QWidget {
    Q_OBJECT
public:
    ControlPanelEntry(QWidget* parent, const QString& name);
    const QString& entryName() const { return name_; }

private:
    QString name_;
};

// A group of controls. owner is the container that shows it (may be null), or the name of its
// owner, the container then found when one adds the set; with caption true the set shows a
// caption row (its icon and caption) above its controls.
class ControlSet : public QWidget {
    Q_OBJECT
public:
    ControlSet(QWidget* parent, ControlPanelEntrySetContainer* owner, bool caption);
    ControlSet(QWidget* parent, const QString& owner, bool caption);

    ControlPanelEntrySetContainer* owner() const { return owner_; }
    // The owner's name as given, else the owning container's entry name.
    QString ownerName() const;
    // The set's share of the height when it is stacked with others (1 by default).
    void setStretch(int stretch) { stretch_ = stretch; }
    int stretch() const { return stretch_; }

    virtual QString getName() const { return objectName(); }
    virtual QString getCaption() const { return getName(); }
    virtual QIcon getIcon() const { return {}; }
    virtual QString getToolTip() const { return toolTip(); }

    // The layout the set's controls go into, below the caption row when there is one.
    QVBoxLayout* contentLayout() const { return content_; }

private:
    friend class ControlPanelEntrySetContainer;
    void build(bool caption);
    QPointer<ControlPanelEntrySetContainer> owner_;
    QString ownerName_;
    int stretch_ = 1;
    QVBoxLayout* content_ = nullptr;
};

// The caption row of a set: its icon and caption, kept up to date by refresh(); or a caption
// row of a fixed text.
class ControlSetCaption : public QWidget {
    Q_OBJECT
public:
    ControlSetCaption(ControlSet* set, QWidget* parent);
    explicit ControlSetCaption(const QString& text, QWidget* parent = nullptr);
    void refresh();
    QString text() const;

private:
    void build();
    ControlSet* set_ = nullptr;
    QString fixed_;
    QLabel* icon_;
    QLabel* text_;
};

// Sets one above the other, each with its stretch factor.
class ControlSetStacker : public ControlSet {
    Q_OBJECT
public:
    ControlSetStacker(QWidget* parent, const QString& name);

    void setName(const QString& name);
    QString getName() const override { return name_; }
    // The caption row's text; the name until one is set.
    void setCaption(const QString& caption) { caption_ = caption; }
    QString getCaption() const override { return caption_.isNull() ? name_ : caption_; }
    QIcon getIcon() const override { return icon_; }
    // The icon from pictures for its on and off states (normal mode), or from one picture.
    void setIcon(const QString& onFile, const QString& offFile);
    void setIcon(const QString& file);
    void addSet(ControlSet* set);
    QList<ControlSet*> sets() const;

private:
    QString name_;
    QString caption_;
    QIcon icon_;
    QList<QPointer<ControlSet>> sets_;
};

// Lines of information, one per line.
class ControlSetInfo : public ControlSet {
    Q_OBJECT
public:
    ControlSetInfo(QWidget* parent, const QString& name);
    void displayInfo(const QStringList& lines);
    QString text() const;

private:
    QLabel* label_;
};

// An entry that holds sets and shows one at a time; every container has a set named
// "Context Help" (its information set).
class ControlPanelEntrySetContainer : public ControlPanelEntry {
    Q_OBJECT
public:
    // moduleName: the entry's name; pageName: the identifier of its sets; defaultPanel: the
    // name of the set shown once the container holds it (until then the information set).
    // The text above the sets comes from setName.
    ControlPanelEntrySetContainer(QWidget* parent, const QString& moduleName, const QString& pageName,
                                  const QString& defaultPanel);

    // Adds the set (it becomes the set's owner); with display true, or when it is the
    // default panel, it becomes the set shown.
    void addControl(ControlSet* set, bool display);
    const QString& defaultPanel() const { return defaultPanel_; }
    // The set of that name, or null.
    ControlSet* setFromName(const QString& name) const;
    void displaySet(ControlSet* set);
    ControlSet* displayedSet() const;
    // The text shown above the sets.
    void setName(const QString& text);
    QString name() const;
    const QString& idText() const { return idText_; }

    virtual IPage* getPage() { return nullptr; }
    virtual ControlSet* getInformationControlSet() { return info_; }

private:
    QString idText_;
    QString defaultPanel_;
    QLabel* title_;
    QStackedWidget* stack_;
    ControlSetInfo* info_;
};

// The control-panel entry of a script or data file page: its information set names the file,
// and the first action of getActionList ("Show Control Panel", checkable, on) shows or hides
// the entry.
class ControlPanelEntryTavi : public ControlPanelEntrySetContainer {
    Q_OBJECT
public:
    ControlPanelEntryTavi(IPage* page, const QByteArray& utf8Path, QWidget* parent = nullptr);

    IPage* getPage() override { return page_; }
    QList<QAction*> getActionList() const { return actions_; }

private:
    IPage* page_;
    QList<QAction*> actions_;
};

} // namespace kelvor
