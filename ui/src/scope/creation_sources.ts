import { useMemo } from 'react';
import {
  fetchAudiencePage,
  fetchBrands,
  fetchCatalogPage,
  fetchCategoryRecommendations,
  fetchProductTargetPage,
  fetchStorePageAsins,
  fetchStorePages,
} from '../api';
import type { CreationSources } from '../components/creation_inputs';
import { useAdsScope } from './ads_scope_context';

type KeyOf = (parts: readonly unknown[], extra: readonly unknown[]) => unknown[];

/** The look-ups of one account and profile, each cached under `keyOf`. */
export function creationSources(
  accountId: string,
  profileId: string,
  keyOf: KeyOf,
): CreationSources {
  return {
    catalogPage: (search, page) => ({
      queryKey: keyOf(['creation', 'catalog'], [search, page]),
      queryFn: () => fetchCatalogPage(accountId, search, page),
      enabled: accountId !== '',
    }),
    categoryRecommendations: (skus) => ({
      queryKey: keyOf(['creation', 'categories'], [skus]),
      queryFn: () => fetchCategoryRecommendations(accountId, profileId, skus),
    }),
    productTargets: (request) => ({
      queryKey: keyOf(['creation', 'productTargets'], [request]),
      queryFn: () => fetchProductTargetPage(accountId, profileId, request),
    }),
    audiencePage: (search, nextToken) => ({
      queryKey: keyOf(['creation', 'audiences'], [search, nextToken]),
      queryFn: () => fetchAudiencePage(accountId, profileId, search, nextToken),
    }),
    brands: () => ({
      queryKey: keyOf(['creation', 'brands'], []),
      queryFn: () => fetchBrands(accountId, profileId),
    }),
    storePages: () => ({
      queryKey: keyOf(['creation', 'storePages'], []),
      queryFn: () => fetchStorePages(accountId, profileId),
    }),
    storePageAsins: (url) => ({
      queryKey: keyOf(['creation', 'storePageAsins'], [url]),
      queryFn: () => fetchStorePageAsins(accountId, url),
    }),
  };
}

/**
 * The creation inputs' look-ups for the tab's scope, cached under the scoped query key. The
 * wizard and the child-object dialogs hand this to the pickers.
 */
export function useCreationSources(): CreationSources {
  const { scope, scopedQueryKey } = useAdsScope();
  const accountId = scope.adAccountId ?? '';
  const profileId = scope.profileId ?? '';
  return useMemo(
    () => creationSources(accountId, profileId, scopedQueryKey),
    [accountId, profileId, scopedQueryKey],
  );
}
