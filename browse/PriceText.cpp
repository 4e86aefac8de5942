/*
 * Appends "/day" to the text model::moneyText gives, so 12 reads "$12/day".
 */
#include "browse/PriceText.h"

#include "model/LoanCost.h"

namespace browse {

std::string dailyPriceText(double price) { return model::moneyText(price) + "/day"; }

}  // namespace browse
