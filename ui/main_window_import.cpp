// Pictures from a file or the clipboard.

#include "ui/main_window.h"

namespace tessaline {

void TForm1::Button7Click() {
  // Get Picture From Clipboard: arrives with the picture import.
}

void TForm1::Button11Click() {
  // Get Picture From File: arrives with the picture import.
}

}  // namespace tessaline
