#include "findreplacewidget.h"

FindReplaceWidget::FindReplaceWidget(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void FindReplaceWidget::setFindConfiguration()
{
    mode = FindReplaceQuery::FIND_QUERY;
}

void FindReplaceWidget::setReplaceConfiguration()
{
    mode = FindReplaceQuery::REPLACE_QUERY;
}

FindReplaceQuery FindReplaceWidget::getFindReplaceQuery(bool from_fields) const
{
    // Without fields both sources are the histories.
    Q_UNUSED(from_fields);
    FindReplaceQuery query;
    query.mode = mode;
    query.find_text = find_history.value(0);
    query.replace_text = replace_history.value(0);
    return query;
}

void FindReplaceWidget::setFindReplaceQuery(FindReplaceQuery query)
{
    find_history.prepend(query.find_text);
    replace_history.prepend(query.replace_text);
}

void FindReplaceWidget::emitFindReplaceQuery()
{
    emit findReplaceQuerySignal(getFindReplaceQuery(true));
}

void FindReplaceWidget::addFindStringToList() {}
void FindReplaceWidget::addReplaceStringToList() {}

void FindReplaceWidget::noMatch(QString find_text)
{
    Q_UNUSED(find_text);
}

void FindReplaceWidget::setTheme(Theme theme)
{
    Q_UNUSED(theme);
}

void FindReplaceWidget::propagateSettings(Settings new_settings)
{
    settings = new_settings;
}

void FindReplaceWidget::onCaseSensitiveButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onRegexButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onWholeWordButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onWholeCellButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onInSelectedCellsButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onHighlightMatchesButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onPreviewReplaceButtonToggled(bool enabled) { Q_UNUSED(enabled); }
void FindReplaceWidget::onFindNextMatchButtonClicked() {}
void FindReplaceWidget::onFindPrevMatchClicked() {}
void FindReplaceWidget::onFindAllButtonClicked() {}
void FindReplaceWidget::onReplaceNextMatchButtonClicked() {}
void FindReplaceWidget::onReplacePrevButtonClicked() {}
void FindReplaceWidget::onReplaceAllButtonClicked() {}
void FindReplaceWidget::onFindEdited() {}
void FindReplaceWidget::onReplaceEdited() {}
