// QFHelper's ship records, read once from the ships property list.

#include <cmath>
#include <cstdlib>

#include "QFHelper.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace {

const kite::Value* member(const kite::ValueMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

bool isNumber(const kite::Value* v) {
  if (!v) return false;
  const auto t = v->type();
  return t == kite::Value::Type::Int || t == kite::Value::Type::Float ||
         t == kite::Value::Type::Double;
}

// The record's price, or false (logged) when it is missing, not a number or
// negative: such a ship could be shown with a price the shop cannot charge.
bool readPrice(const kite::ValueMap& fields, size_t index, float* price) {
  const kite::Value* v = member(fields, "price");
  if (!isNumber(v)) {
    kite::log("%s: ship %zu has no numeric \"price\"; dropped", QFHelper::kShipsFile, index);
    return false;
  }
  const double p = v->asDouble();
  if (!std::isfinite(p) || p < 0 || p > 2147483647.0) {
    kite::log("%s: ship %zu has the price %g; dropped", QFHelper::kShipsFile, index, p);
    return false;
  }
  *price = static_cast<float>(p);
  return true;
}

}  // namespace

void QFHelper::loadShipInfos() {
  shipInfos.clear();
  const kite::ValueVector entries = kite::FileUtils::shared().getValueVectorFromFile(kShipsFile);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].type() != kite::Value::Type::Map) {
      kite::log("%s: ship %zu is not a dict; dropped", kShipsFile, i);
      continue;
    }
    const kite::ValueMap& fields = entries[i].asValueMap();
    ShipInfo ship;
    if (!readPrice(fields, i, &ship.price)) continue;
    const kite::Value* speed = member(fields, "speed");
    const kite::Value* hp = member(fields, "hp");
    const kite::Value* name = member(fields, "name");
    const kite::Value* preview = member(fields, "previewFile");
    ship.speed = isNumber(speed) ? speed->asFloat() : 0;
    ship.hp = isNumber(hp) ? hp->asInt() : 0;
    ship.name = name ? name->asString() : std::string();
    ship.previewFile = preview ? preview->asString() : std::string();
    shipInfos.push_back(ship);
  }
}
