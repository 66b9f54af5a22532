export { SearchTermsView, type SearchTermsViewProps } from './search_terms_view';
