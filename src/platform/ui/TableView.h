#pragma once
// TableView: sections of rows served by a data source and a delegate, with cells dequeued by
// reuse identifier.
//
// The order in which the table asks (fixed; tests rely on it), on reloadData and on the first
// use after a data source is set:
//   1. numberOfSections, then numberOfRows for each section in order;
//   2. per section in order: heightForHeader, heightForRow for each row, heightForFooter;
//   3. per section in order: titleForHeader, viewForHeader, then for each row cellForRow
//      followed by willDisplayCell, then viewForFooter.
// Before step 3 every shown cell goes back to its reuse pool; dequeueing a pooled cell calls
// its prepareForReuse. Batch updates ask numberOfSections and numberOfRows again, then heights,
// and cells only for the inserted and reloaded rows (in ascending index-path order).
// All rows count as visible: the kit has no screen edge.
#include "platform/ui/Controls.h"
#include "platform/ui/ListSupport.h"

namespace ui {

class TableView;

enum class CellAccessoryType { none, disclosureIndicator, detailDisclosureButton, checkmark, detailButton };
enum class CellSelectionStyle { none, blue, gray, defaultStyle };
enum class CellEditingStyle { none, remove, insert };
enum class RowAnimation { fade, right, left, top, bottom, none, middle, automatic };
enum class ScrollPosition { none, top, middle, bottom, left, right, centeredHorizontally, centeredVertically };

class TableViewCell : public View {
public:
    TableViewCell();
    std::string kind() const override { return "Cell"; }
    std::string consoleValue() const override;
    std::vector<std::string> consoleState() const override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The view cells put their own subviews in; a subview of the cell itself.
    View& contentView() { return *contentView_; }
    // Built on first use, as the platform's default cell does.
    Label& textLabel();
    Label& detailTextLabel();
    ImageView& imageView();
    bool hasTextLabel() const { return textLabel_ != nullptr; }

    CellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(CellAccessoryType type) { accessoryType_ = type; }
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    CellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(CellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false) { (void)animated; selected_ = selected; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false) { (void)animated; editing_ = editing; }
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool shows) { showsReorderControl_ = shows; }
    // Called when the cell leaves its reuse pool, before the data source configures it.
    virtual void prepareForReuse() {}

private:
    friend class detail::CellPool;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    CellAccessoryType accessoryType_ = CellAccessoryType::none;
    CellSelectionStyle selectionStyle_ = CellSelectionStyle::defaultStyle;
    bool selected_ = false;
    bool editing_ = false;
    bool showsReorderControl_ = false;
};

// A header or footer view that is reused like a cell.
class TableViewHeaderFooterView : public TableViewCell {
public:
    std::string kind() const override { return "Header"; }
};

enum class ContextualActionStyle { normal, destructive };

struct ContextualAction;
// The handler reports through `completion` whether the action was carried out.
using ContextualActionHandler = std::function<void(ContextualAction&, View& sourceView, std::function<void(bool)> completion)>;

struct ContextualAction {
    ContextualActionStyle style = ContextualActionStyle::normal;
    std::string title;
    ContextualActionHandler handler;
    std::optional<Color> backgroundColor;
    std::optional<Image> image;
};

struct SwipeActionsConfiguration {
    std::vector<ContextualAction> actions;
    bool performsFirstActionWithFullSwipe = true;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeader(TableView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooter(TableView&, int /*section*/) { return std::nullopt; }
    virtual bool canEditRow(TableView&, IndexPath) { return true; }
    virtual bool canMoveRow(TableView&, IndexPath) { return false; }
    // The user confirmed a delete (or insert) of the row; the data source updates its items
    // and the table (deleteRows or reloadData).
    virtual void commitEditingStyle(TableView&, CellEditingStyle, IndexPath) {}
    // The user moved a row; the table has moved the cell already.
    virtual void moveRow(TableView&, IndexPath /*from*/, IndexPath /*to*/) {}
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Negative answers (the automatic dimension) count as the table's estimated row height.
    virtual double heightForRow(TableView&, IndexPath);
    virtual double heightForHeader(TableView&, int section);
    virtual double heightForFooter(TableView&, int section);
    virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    // The row to select instead, or nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRow(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual std::optional<IndexPath> willDeselectRow(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void didDeselectRow(TableView&, IndexPath) {}
    virtual CellEditingStyle editingStyleForRow(TableView&, IndexPath) { return CellEditingStyle::remove; }
    virtual std::optional<std::string> titleForDeleteConfirmationButton(TableView&, IndexPath)
    {
        return std::nullopt;
    }
    // Nothing: the default (one destructive delete action when the row can be edited).
    virtual std::optional<SwipeActionsConfiguration> trailingSwipeActions(TableView&, IndexPath)
    {
        return std::nullopt;
    }
    virtual std::optional<SwipeActionsConfiguration> leadingSwipeActions(TableView&, IndexPath)
    {
        return std::nullopt;
    }
    virtual IndexPath targetIndexPathForMove(TableView&, IndexPath /*from*/, IndexPath proposed) { return proposed; }
    virtual bool shouldIndentWhileEditing(TableView&, IndexPath) { return true; }
};

enum class TableViewStyle { plain, grouped, insetGrouped };

class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    static constexpr double automaticDimension = -1;
    // The title of the default swipe action that deletes a row.
    static constexpr const char* defaultDeleteTitle = "Eliminar";

    explicit TableView(TableViewStyle style = TableViewStyle::plain);
    std::string kind() const override { return "Table"; }
    TableViewStyle style() const { return style_; }

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate);

    // Registration of cell classes by reuse identifier.
    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    template <class T>
    void registerCell(const std::string& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return std::make_shared<T>(); });
    }
    void registerHeaderFooter(const std::string& reuseIdentifier, CellFactory factory);
    // A pooled cell (after prepareForReuse) or a new one from the registered factory; an
    // unregistered identifier gives a plain cell and a console warning.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);
    // The older form: nothing when no cell is pooled and none is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    template <class T>
    std::shared_ptr<T> dequeue(const std::string& reuseIdentifier, IndexPath indexPath)
    {
        return std::dynamic_pointer_cast<T>(dequeueReusableCell(reuseIdentifier, indexPath));
    }
    std::shared_ptr<TableViewCell> dequeueReusableHeaderFooterView(const std::string& reuseIdentifier);

    void reloadData();
    void reloadSections(const std::vector<int>& sections, RowAnimation animation = RowAnimation::automatic);
    void insertSections(const std::vector<int>& sections, RowAnimation animation = RowAnimation::automatic);
    void deleteSections(const std::vector<int>& sections, RowAnimation animation = RowAnimation::automatic);
    void insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation = RowAnimation::automatic);
    void deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation = RowAnimation::automatic);
    void reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation = RowAnimation::automatic);
    void moveRow(IndexPath from, IndexPath to);
    // Updates made inside the block, or between begin and end, are applied together: deletes
    // and reloads refer to the rows before, inserts to the rows after.
    void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion = {});
    void beginUpdates();
    void endUpdates();

    int numberOfSections();
    int numberOfRows(int section);
    // The shown cell of the row, or nullptr.
    TableViewCell* cellForRow(IndexPath indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // The index path of the row holding the view (a cell's subview), if any.
    std::optional<IndexPath> indexPathForView(const View& view);
    std::vector<TableViewCell*> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    View* headerView(int section);
    View* footerView(int section);
    Rect rectForRow(IndexPath indexPath);
    double heightOfRow(IndexPath indexPath);

    // Programmatic selection: no delegate calls.
    void selectRow(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position = ScrollPosition::none);
    void deselectRow(IndexPath indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // Scrolls the row to the position; records it for tests.
    void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);
    const std::optional<IndexPath>& lastScrolledToRow() const { return lastScrolledRow_; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height) { estimatedRowHeight_ = height; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view) { backgroundView_ = std::move(view); }

    // What a user does; each answers whether it could be done and, if not, why (Spanish).
    std::optional<std::string> userSelectRow(IndexPath indexPath);
    std::optional<std::string> userSwipe(IndexPath indexPath, const std::string& actionTitle);
    std::optional<std::string> userMoveRow(IndexPath from, IndexPath to);
    // The titles a swipe on the row offers (trailing, then leading).
    std::vector<std::string> swipeActionTitles(IndexPath indexPath);

    void layoutSubviews() override;

private:
    struct Section {
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;
        std::optional<std::string> headerTitle;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> heights;
        std::vector<std::shared_ptr<TableViewCell>> cells;
    };

    void ensureLoaded();
    void loadAll();
    void recycleSection(Section& section);
    std::shared_ptr<TableViewCell> makeCell(IndexPath indexPath);
    void measure(int section);
    void applyUpdates(const detail::ListUpdates& updates);
    void place();
    std::vector<SwipeActionsConfiguration> swipeConfigurations(IndexPath indexPath);
    bool validRow(IndexPath indexPath);

    TableViewStyle style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    detail::CellPool pool_;
    std::vector<Section> sections_;
    bool loaded_ = false;
    bool loading_ = false;
    detail::UpdateBatch updates_;
    std::vector<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    std::optional<IndexPath> lastScrolledRow_;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 44;
    double sectionHeaderHeight_ = automaticDimension;
    double sectionFooterHeight_ = automaticDimension;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;

public:
    ~TableView() override;
};

}
