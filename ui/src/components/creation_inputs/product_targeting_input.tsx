import { Stack } from '@mantine/core';
import { toggleAsinLine, type AsinListParse } from './asin_list';
import type { CategoryTarget } from './category_rules';
import { CategoryTargetsInput } from './category_targets_input';
import { AsinListInput } from './list_inputs';
import { ProductTargetSuggestions } from './product_target_suggestions';
import type { CreationSources } from './sources';

export interface ProductTargetingInputProps {
  sources: Pick<CreationSources, 'categoryRecommendations' | 'productTargets'>;
  campaignType: 'sponsoredProducts' | 'sponsoredBrands' | 'sponsoredDisplay';
  skus: readonly string[];
  /** The brand creative's ASINs (Sponsored Brands). */
  brandAsins?: readonly string[];
  asinText: string;
  onAsinTextChange: (text: string) => void;
  parsedAsins: AsinListParse;
  /** Sponsored Display only. */
  categories?: readonly CategoryTarget[];
  onCategoriesChange?: (categories: CategoryTarget[]) => void;
  disabled?: boolean;
}

/**
 * Product targeting: Sponsored Display suggests categories, the other types suggest ASINs; then
 * the target ASIN list, counted together with the categories.
 */
export function ProductTargetingInput({
  sources,
  campaignType,
  skus,
  brandAsins = [],
  asinText,
  onAsinTextChange,
  parsedAsins,
  categories = [],
  onCategoriesChange,
  disabled,
}: ProductTargetingInputProps) {
  const display = campaignType === 'sponsoredDisplay';
  return (
    <Stack gap="sm">
      {display && onCategoriesChange ? (
        <CategoryTargetsInput
          categoryRecommendations={sources.categoryRecommendations}
          skus={skus}
          value={categories}
          onChange={onCategoriesChange}
          asinCount={parsedAsins.asins.length}
          disabled={disabled}
        />
      ) : null}
      {!display ? (
        <ProductTargetSuggestions
          productTargets={sources.productTargets}
          campaignType={campaignType}
          skus={skus}
          brandAsins={brandAsins}
          chosen={parsedAsins.asins}
          onToggle={(asin, on) => onAsinTextChange(toggleAsinLine(asinText, asin, on))}
          disabled={disabled}
        />
      ) : null}
      <AsinListInput
        text={asinText}
        onTextChange={onAsinTextChange}
        parsed={parsedAsins}
        otherTargets={display ? categories.length : 0}
        disabled={disabled}
      />
    </Stack>
  );
}
