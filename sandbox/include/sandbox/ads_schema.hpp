#pragma once
// Tables of the advertising model, applied as one migration of the service schema.
namespace sandbox {

extern const char k_ads_schema[];
// Creation attempts of child records, one per request key.
extern const char k_ad_creation_schema[];

}  // namespace sandbox
