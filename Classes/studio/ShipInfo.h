// ShipInfo: one ship record of the ship shop. A plain, copyable record.
#pragma once

#include <string>

struct ShipInfo {
  float speed = 0;  // speed factor, shown with one decimal
  int hp = 0;
  std::string name;
  float price = 0;          // coins; truncated wherever it is shown or spent
  std::string previewFile;  // scene file shown as the ship's preview
};
