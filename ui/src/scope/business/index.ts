export {
  acceptBusinessLink,
  BUSINESS_CONTEXT_FIELDS,
  BUSINESS_PATH,
  BUSINESS_VIEWS,
  isBusinessView,
  type BusinessContextField,
  type BusinessView,
} from './business_link';
