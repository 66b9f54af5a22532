import { useMemo } from 'react';
import {
  fetchAudiencePage,
  fetchCatalogPage,
  fetchCategoryRecommendations,
  fetchProductTargetPage,
} from '../../../api';
import type { CreationSources } from '../../../components/creation_inputs';
import { useAdsScope } from '../../../scope';

/**
 * The creation inputs' look-ups for the tab's scope, cached under the scoped query key. The
 * wizard and the child-object dialogs hand this to the pickers.
 */
export function useCreationSources(): CreationSources {
  const { scope, scopedQueryKey } = useAdsScope();
  const accountId = scope.adAccountId ?? '';
  const profileId = scope.profileId ?? '';
  return useMemo<CreationSources>(
    () => ({
      catalogPage: (search, page) => ({
        queryKey: scopedQueryKey(['creation', 'catalog'], [search, page]),
        queryFn: () => fetchCatalogPage(accountId, search, page),
        enabled: accountId !== '',
      }),
      categoryRecommendations: (skus) => ({
        queryKey: scopedQueryKey(['creation', 'categories'], [skus]),
        queryFn: () => fetchCategoryRecommendations(accountId, profileId, skus),
      }),
      productTargets: (request) => ({
        queryKey: scopedQueryKey(['creation', 'productTargets'], [request]),
        queryFn: () => fetchProductTargetPage(accountId, profileId, request),
      }),
      audiencePage: (search, nextToken) => ({
        queryKey: scopedQueryKey(['creation', 'audiences'], [search, nextToken]),
        queryFn: () => fetchAudiencePage(accountId, profileId, search, nextToken),
      }),
    }),
    [accountId, profileId, scopedQueryKey],
  );
}
