#pragma once
// Tables of the advertising model, applied as one migration of the service schema.
namespace sandbox {

extern const char k_ads_schema[];

}  // namespace sandbox
