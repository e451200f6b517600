// The layout of the shown board on the screen, and the mapping between points and pixels.
#include <cstdlib>

#include "board/go_board.h"
#include "view/status_banner.h"

void GoBoard::sizeBoardForProblem() {
  cellSize = clientWidth / problemWidth;
  const int q = boardAreaHeight / problemHeight;
  if (q < cellSize) cellSize = q;
  if (cellSize % 2 != 0) cellSize -= 1;
  if (cellSize < 6) cellSize = 6;
  stoneRadius = (cellSize - 2) / 2;
  fitBoardToView();
}

void GoBoard::fitBoardToView() {
  rowsShown = boardAreaHeight / cellSize;
  columnsShown = clientWidth / cellSize;
  // A big screen grows the cell until the board no longer overflows both ways, but never so far
  // that the problem's last line leaves the view: its centre stays on the screen.
  const auto lastLineShown = [](int cell, int lines, int extent) {
    return (lines - 1) * cell + (cell - 2) / 2 < extent;
  };
  while (rowsShown > 19 && columnsShown > 19 &&
         lastLineShown(cellSize + 1, problemWidth, clientWidth) &&
         lastLineShown(cellSize + 1, problemHeight, boardAreaHeight)) {
    cellSize += 1;
    stoneRadius = (cellSize - 2) / 2;
    rowsShown = boardAreaHeight / cellSize;
    columnsShown = clientWidth / cellSize;
  }
  if (rowsShown > 19) rowsShown = 19;
  if (columnsShown > 19) columnsShown = 19;
  // A partly visible last row or column counts.
  if (boardAreaHeight % cellSize > 0 && rowsShown < 19) rowsShown += 1;
  if (clientWidth % cellSize > 0 && columnsShown < 19) columnsShown += 1;
}

bool GoBoard::fitToScreen() {
  // As the constructor reads them: the top bar and the menu bar take 26 pixels each.
  const int width = platform::screenWidth(), height = platform::screenHeight() - 52;
  if (width == screenWidth && height == viewHeight) return true;
  screenWidth = width;
  clientWidth = width;
  viewHeight = height;
  boardAreaHeight = height;
  bool kept = true;
  if (problemLoaded == 0) {
    fitBoardToView();
  } else {
    sizeBoardForProblem();
    // Free play may have put stones where the new board no longer reaches; play and capture
    // look at the shown board only, so such a position cannot go on.
    for (int column = 1; column <= 19 && kept; ++column)
      for (int row = 1; row <= 19 && kept; ++row)
        if (cellColour(cells[column][row]) != empty && !onShownBoard(column, row)) kept = false;
    if (!kept) indexProblemTree();
  }
  // The repaint covers a standing verdict; it stands again on the new board.
  const char16_t* verdict = kept ? banner::standingText() : nullptr;
  platform::invalidateRect(mainWindow, nullptr, true);
  platform::updateWindow(mainWindow);
  if (verdict != nullptr) showBannerText(verdict);
  return kept;
}

int GoBoard::columnToX(int column) const {
  return cellSize * (column - 1) + stoneRadius + originX;
}

int GoBoard::rowToY(int row) const {
  return cellSize * (row - 1) + stoneRadius + originY;
}

int GoBoard::xToColumn(int x) const {
  const int column = (x - originX) / cellSize + 1;
  return column > columnsShown || column < 1 ? 0 : column;
}

int GoBoard::yToRow(int y) const {
  const int row = (y - originY) / cellSize + 1;
  return row > rowsShown || row < 1 ? 0 : row;
}

bool GoBoard::pointAtPixel(int x, int y, BoardPoint& point) const {
  const int column = xToColumn(x), row = yToRow(y);
  if (column == 0 || row == 0) return false;
  if (std::abs(x - columnToX(column)) >= stoneRadius - 1) return false;
  if (std::abs(y - rowToY(row)) >= stoneRadius - 1) return false;
  point = BoardPoint{column, row};
  return true;
}
