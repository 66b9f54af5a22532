#pragma once
// Tables of the advertising model, applied as migrations of the service schema.
namespace sandbox {

extern const char k_ads_schema[];
// Creation attempts of child records, one per request key.
extern const char k_ad_creation_schema[];
// Campaign creation jobs: the composed input, its preview and the receipts of its steps.
extern const char k_creation_job_schema[];
// Campaigns the simulated Amazon side holds that the service has not pulled yet.
extern const char k_platform_catalog_schema[];
// Sponsored Brands creative versions and their review.
extern const char k_sb_creative_schema[];

}  // namespace sandbox
