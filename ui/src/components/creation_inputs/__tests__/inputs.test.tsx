import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { creationSources } from '../../../scope/creation_sources';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import {
  catalogProduct,
  creationInputHandlers,
  type CreationInputScenario,
} from '../../../testing/handlers/creation_inputs';
import type { AudienceEntry } from '../audience_rules';
import { AudienceInput } from '../audience_input';
import { CatalogPicker } from '../catalog_picker';
import { CategoryTargetsInput } from '../category_targets_input';
import type { CategoryTarget } from '../category_rules';
import type { KeywordMatchType } from '../keyword_list';
import { KeywordListInput, useAsinList, useKeywordList } from '../list_inputs';
import { ProductTargetSuggestions } from '../product_target_suggestions';
import { ProductTargetingInput } from '../product_targeting_input';

const sources = creationSources('acct-1', '461', (parts, extra) => ['test', ...parts, ...extra]);

function withHandlers(scenario: CreationInputScenario = {}) {
  const { handlers, requests } = creationInputHandlers(scenario);
  server.use(...handlers);
  return requests;
}

function KeywordHost({ initial, sb = false }: { initial: string; sb?: boolean }) {
  const [text, setText] = useState(initial);
  const [match, setMatch] = useState<KeywordMatchType>('EXACT');
  const parsed = useKeywordList(text, {
    defaultMatch: match,
    defaultBid: '0.50',
    sponsoredBrands: sb,
  });
  return (
    <KeywordListInput
      text={text}
      onTextChange={setText}
      parsed={parsed}
      defaultMatch={match}
      onDefaultMatchChange={setMatch}
    />
  );
}

describe('KeywordListInput', () => {
  it('lists each issue with its line and text, and removes only the duplicate lines', async () => {
    renderWithProviders(<KeywordHost initial={'Shoes\nshoes\n\nboots\tfuzzy'} />, {
      language: 'en-US',
    });
    expect(
      await screen.findByText(
        'Line 2 · Duplicates an earlier target with the same match type · shoes',
      ),
    ).toBeInTheDocument();
    expect(
      screen.getByText('Line 4 · Match type must be EXACT, PHRASE or BROAD · boots'),
    ).toBeInTheDocument();
    expect(screen.getByText('3 / 100 targets')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: 'Remove duplicates (keep first)' }));
    const area = screen.getByRole('textbox', { name: 'Keywords (one per line)' });
    expect(area).toHaveValue('Shoes\n\nboots\tfuzzy');
    await waitFor(() =>
      expect(screen.queryByText(/Duplicates an earlier target/)).not.toBeInTheDocument(),
    );
    expect(
      screen.queryByRole('button', { name: 'Remove duplicates (keep first)' }),
    ).not.toBeInTheDocument();
  });

  it('applies the default match type to lines without one', async () => {
    renderWithProviders(<KeywordHost initial={'Shoes\nshoes\tphrase'} />, { language: 'en-US' });
    expect(screen.queryByText(/Duplicates an earlier target/)).not.toBeInTheDocument();
    await userEvent.selectOptions(
      screen.getByRole('combobox', { name: 'Default match type' }),
      'PHRASE',
    );
    expect(
      await screen.findByText(
        'Line 2 · Duplicates an earlier target with the same match type · shoes',
      ),
    ).toBeInTheDocument();
  });

  it('shows a capped list of issues for a huge paste and counts the rest', async () => {
    const text = Array.from({ length: 400 }, (_, i) => `kw ${i}\tBAD`).join('\n');
    renderWithProviders(<KeywordHost initial={text} />, { language: 'en-US' });
    expect(await screen.findByText('400 / 100 targets')).toBeInTheDocument();
    // 400 match issues and 300 limit issues: the first 200 are listed.
    expect(screen.getByText('500 more issues not shown')).toBeInTheDocument();
  });

  it('speaks Chinese too', async () => {
    renderWithProviders(<KeywordHost initial={'a b c d e f g h i j k'} sb />, {
      language: 'zh-CN',
    });
    expect(
      await screen.findByText('第 1 行 · SB 关键词不能超过 10 个单词 · a b c d e f g h i j k'),
    ).toBeInTheDocument();
  });
});

function CatalogHost({ max = 20, initial = [] as string[] }) {
  const [value, setValue] = useState<string[]>(initial);
  return (
    <>
      <CatalogPicker
        catalogPage={sources.catalogPage}
        mode="sku"
        max={max}
        value={value}
        onChange={setValue}
      />
      <output data-testid="chosen">{value.join(',')}</output>
    </>
  );
}

describe('CatalogPicker', () => {
  it('chooses SKUs by tick, disables unselectable products and stops at the maximum', async () => {
    withHandlers({
      products: [catalogProduct(1), catalogProduct(2, { selectable: false }), catalogProduct(3)],
    });
    renderWithProviders(<CatalogHost max={1} />, { language: 'en-US' });
    const first = await screen.findByRole('checkbox', { name: 'Select product NW-BPK-0001' });
    expect(screen.getByRole('checkbox', { name: 'Select product NW-BPK-0002' })).toBeDisabled();
    expect(
      screen.getByText(/^Unavailable: inactive or incomplete product · Synced /),
    ).toBeInTheDocument();

    await userEvent.click(first);
    expect(screen.getByTestId('chosen')).toHaveTextContent('NW-BPK-0001');
    expect(screen.getByText('Selected 1 / 1')).toBeInTheDocument();
    expect(screen.getByRole('checkbox', { name: 'Select product NW-BPK-0003' })).toBeDisabled();

    await userEvent.click(screen.getByRole('button', { name: 'Remove product NW-BPK-0001' }));
    expect(screen.getByTestId('chosen')).toHaveTextContent('');
    expect(screen.getByRole('checkbox', { name: 'Select product NW-BPK-0003' })).toBeEnabled();
  });

  it('searches from page 1 and pages while more exist', async () => {
    const requests = withHandlers();
    renderWithProviders(<CatalogHost />, { language: 'en-US' });
    await screen.findByRole('checkbox', { name: 'Select product NW-BPK-0001' });
    expect(screen.getByRole('button', { name: 'Previous page' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await screen.findByRole('checkbox', { name: 'Select product NW-BPK-0021' });
    expect(requests.catalog.at(-1)?.get('page')).toBe('2');
    expect(screen.getByRole('button', { name: 'Next page' })).toBeDisabled();

    await userEvent.type(
      screen.getByRole('textbox', { name: 'Search ASIN / SKU / product name' }),
      '  0007 {Enter}',
    );
    await screen.findByRole('checkbox', { name: 'Select product NW-BPK-0007' });
    const last = requests.catalog.at(-1);
    expect([last?.get('search'), last?.get('page'), last?.get('accountId')]).toEqual([
      '0007',
      '1',
      'acct-1',
    ]);
  });

  it('reports a failed load with a retry and keeps the chosen values', async () => {
    withHandlers({ failing: true });
    renderWithProviders(<CatalogHost initial={['NW-BPK-0009']} />, { language: 'en-US' });
    expect(
      await screen.findByText('Product catalog could not load. Please retry.'),
    ).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Remove product NW-BPK-0009' })).toBeInTheDocument();
    withHandlers();
    await userEvent.click(screen.getByRole('button', { name: 'Reload products' }));
    expect(
      await screen.findByRole('checkbox', { name: 'Select product NW-BPK-0001' }),
    ).toBeInTheDocument();
  });
});

function CategoryHost({ asinCount = 0, skus = ['NW-BPK-0001'] }) {
  const [value, setValue] = useState<CategoryTarget[]>([]);
  return (
    <CategoryTargetsInput
      categoryRecommendations={sources.categoryRecommendations}
      skus={skus}
      value={value}
      onChange={setValue}
      asinCount={asinCount}
    />
  );
}

describe('CategoryTargetsInput', () => {
  it('asks for nothing until Get categories, then sends the SKUs', async () => {
    const requests = withHandlers();
    renderWithProviders(<CategoryHost />, { language: 'en-US' });
    expect(screen.queryByRole('checkbox')).not.toBeInTheDocument();
    expect(requests.categories).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Get categories' }));
    await screen.findByRole('checkbox', { name: 'Select category Hiking Backpacks' });
    expect(requests.categories).toEqual([
      { accountId: 'acct-1', profileId: '461', skus: ['NW-BPK-0001'] },
    ]);
  });

  it('is disabled without SKUs', () => {
    withHandlers();
    renderWithProviders(<CategoryHost skus={[]} />, { language: 'en-US' });
    expect(screen.getByRole('button', { name: 'Get categories' })).toBeDisabled();
  });

  it('with 98 ASINs lets only two categories be ticked', async () => {
    withHandlers();
    renderWithProviders(<CategoryHost asinCount={98} />, { language: 'en-US' });
    await userEvent.click(screen.getByRole('button', { name: 'Get categories' }));
    await userEvent.click(
      await screen.findByRole('checkbox', { name: 'Select category Hiking Backpacks' }),
    );
    await userEvent.click(screen.getByRole('checkbox', { name: 'Select category Camping Tents' }));
    expect(screen.getByRole('checkbox', { name: 'Select category Water Bottles' })).toBeDisabled();
    await userEvent.click(screen.getByRole('checkbox', { name: 'Select category Camping Tents' }));
    expect(screen.getByRole('checkbox', { name: 'Select category Water Bottles' })).toBeEnabled();
  });

  it('flags refinements whose lower bound is not below the upper one', async () => {
    withHandlers();
    renderWithProviders(<CategoryHost />, { language: 'en-US' });
    await userEvent.click(screen.getByRole('button', { name: 'Get categories' }));
    await userEvent.click(
      await screen.findByRole('checkbox', { name: 'Select category Hiking Backpacks' }),
    );
    expect(
      screen.getByRole('button', { name: 'Hiking Backpacks · Refinements (optional)' }),
    ).toHaveAttribute('aria-expanded', 'true');
    fireEvent.change(screen.getByRole('textbox', { name: 'Price lower bound (USD)' }), {
      target: { value: '10' },
    });
    fireEvent.change(screen.getByRole('textbox', { name: 'Price upper bound (USD)' }), {
      target: { value: '10' },
    });
    expect(
      screen.getByText(
        'Check refinement ranges, brand identifier and the combined 100-target limit.',
      ),
    ).toBeInTheDocument();
    fireEvent.change(screen.getByRole('textbox', { name: 'Price upper bound (USD)' }), {
      target: { value: '25' },
    });
    expect(screen.queryByText(/Check refinement ranges/)).not.toBeInTheDocument();
  });
});

describe('ProductTargetSuggestions', () => {
  it('asks for products first, then ticks suggestions into the ASIN list', async () => {
    const requests = withHandlers({
      suggestions: [
        { asin: 'B000000101', themes: ['Similar items'] },
        { asin: 'B000000102', themes: [] },
      ],
    });
    const onToggle = vi.fn();
    const view = renderWithProviders(
      <ProductTargetSuggestions
        productTargets={sources.productTargets}
        campaignType="sponsoredProducts"
        skus={[]}
        brandAsins={[]}
        chosen={[]}
        onToggle={onToggle}
      />,
      { language: 'en-US' },
    );
    expect(screen.getByText('Choose advertised products first.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Get suggestions' })).toBeDisabled();

    view.rerender(
      <ProductTargetSuggestions
        productTargets={sources.productTargets}
        campaignType="sponsoredProducts"
        skus={['NW-BPK-0001']}
        brandAsins={[]}
        chosen={[]}
        onToggle={onToggle}
      />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Get suggestions' }));
    await userEvent.click(
      await screen.findByRole('checkbox', { name: 'Select target B000000101' }),
    );
    expect(onToggle).toHaveBeenCalledWith('B000000101', true);
    expect(screen.getByText('B000000102 · Amazon suggestion')).toBeInTheDocument();
    expect(requests.productTargets[0]).toMatchObject({
      skus: ['NW-BPK-0001'],
      cursor: '',
      campaignType: 'sponsoredProducts',
      asins: [],
    });
  });
});

function TargetingHost({ type }: { type: 'sponsoredProducts' | 'sponsoredDisplay' }) {
  const [text, setText] = useState('B000000001\n');
  const [categories, setCategories] = useState<CategoryTarget[]>([]);
  const parsed = useAsinList(text);
  return (
    <ProductTargetingInput
      sources={sources}
      campaignType={type}
      skus={['NW-BPK-0001']}
      asinText={text}
      onAsinTextChange={setText}
      parsedAsins={parsed}
      categories={categories}
      onCategoriesChange={setCategories}
    />
  );
}

describe('ProductTargetingInput', () => {
  it('writes ticked suggestions into the ASIN list once and removes them on untick', async () => {
    withHandlers({ suggestions: [{ asin: 'B000000101', themes: ['Similar items'] }] });
    renderWithProviders(<TargetingHost type="sponsoredProducts" />, { language: 'en-US' });
    await userEvent.click(screen.getByRole('button', { name: 'Get suggestions' }));
    const tick = await screen.findByRole('checkbox', { name: 'Select target B000000101' });
    await userEvent.click(tick);
    const area = screen.getByRole('textbox', { name: 'Target ASINs (one per line)' });
    expect(area).toHaveValue('B000000001\nB000000101');
    expect(await screen.findByText('2 / 100 product targets selected')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('checkbox', { name: 'Select target B000000101' }));
    expect(area).toHaveValue('B000000001');
  });

  it('counts Sponsored Display categories with the ASINs', async () => {
    withHandlers();
    renderWithProviders(<TargetingHost type="sponsoredDisplay" />, { language: 'en-US' });
    expect(screen.queryByRole('button', { name: 'Get suggestions' })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Get categories' }));
    await userEvent.click(
      await screen.findByRole('checkbox', { name: 'Select category Hiking Backpacks' }),
    );
    expect(screen.getByText('2 / 100 targets')).toBeInTheDocument();
  });
});

function AudienceHost({ max = 100, initial = [] as AudienceEntry[] }) {
  const [value, setValue] = useState<AudienceEntry[]>(initial);
  return (
    <>
      <AudienceInput
        audiencePage={sources.audiencePage}
        ready
        value={value}
        onChange={setValue}
        max={max}
      />
      <output data-testid="value">{JSON.stringify(value)}</output>
    </>
  );
}

describe('AudienceInput', () => {
  it('adds viewed / advertised products / 30 days and chooses Amazon audiences after them', async () => {
    withHandlers();
    renderWithProviders(<AudienceHost />, { language: 'en-US' });
    await userEvent.click(screen.getByRole('button', { name: 'Add audience' }));
    const block = screen.getByRole('group', { name: 'Audience 1' });
    expect(within(block).getByRole('combobox', { name: 'Behavior' })).toHaveDisplayValue('Viewed');
    expect(within(block).getByRole('combobox', { name: 'Product scope' })).toHaveDisplayValue(
      'Advertised products',
    );
    expect(within(block).getByRole('combobox', { name: 'Lookback window' })).toHaveDisplayValue(
      '30 days',
    );
    // Purchases offer a year of lookback; a new event starts over at 30 days.
    await userEvent.selectOptions(
      within(block).getByRole('combobox', { name: 'Behavior' }),
      'purchases',
    );
    await userEvent.selectOptions(
      within(block).getByRole('combobox', { name: 'Lookback window' }),
      '365',
    );
    await userEvent.selectOptions(
      within(block).getByRole('combobox', { name: 'Behavior' }),
      'views',
    );
    expect(within(block).getByRole('combobox', { name: 'Lookback window' })).toHaveDisplayValue(
      '30 days',
    );

    await userEvent.click(await screen.findByRole('checkbox', { name: 'In-market Hiking Gear 0' }));
    expect(JSON.parse(screen.getByTestId('value').textContent ?? '')).toEqual([
      { event: 'views', relation: 'exactProduct', lookback: 30 },
      { event: 'audience', audienceId: '418000000000000', audienceName: 'In-market Hiking Gear 0' },
    ]);
    expect(screen.getByText('Selected 1 / 100')).toBeInTheDocument();
  });

  it('a category relation asks for a valid category id and refinements', async () => {
    withHandlers();
    renderWithProviders(
      <AudienceHost initial={[{ event: 'purchases', relation: 'exactProduct', lookback: 365 }]} />,
      {
        language: 'en-US',
      },
    );
    const block = screen.getByRole('group', { name: 'Audience 1' });
    expect(
      within(block).queryByRole('option', { name: 'Similar products' }),
    ).not.toBeInTheDocument();
    await userEvent.selectOptions(
      within(block).getByRole('combobox', { name: 'Product scope' }),
      'category',
    );
    const id = within(block).getByRole('textbox', { name: 'Category ID' });
    fireEvent.change(id, { target: { value: '0123' } });
    expect(within(block).getByText(/Check refinement ranges/)).toBeInTheDocument();
    fireEvent.change(id, { target: { value: '123' } });
    expect(within(block).queryByText(/Check refinement ranges/)).not.toBeInTheDocument();
    fireEvent.change(within(block).getByRole('textbox', { name: 'Rating upper bound' }), {
      target: { value: '5.5' },
    });
    expect(within(block).getByText(/Check refinement ranges/)).toBeInTheDocument();
    expect(JSON.parse(screen.getByTestId('value').textContent ?? '')).toEqual([
      {
        event: 'purchases',
        relation: 'category',
        lookback: 365,
        category: { categoryId: '123', refinements: { ratingMax: '5.5' } },
      },
    ]);
  });

  it('shares one total between remarketing and Amazon audiences', async () => {
    withHandlers();
    renderWithProviders(<AudienceHost max={1} />, { language: 'en-US' });
    await userEvent.click(await screen.findByRole('checkbox', { name: 'In-market Hiking Gear 0' }));
    expect(screen.getByRole('button', { name: 'Add audience' })).toBeDisabled();
    expect(screen.getByRole('checkbox', { name: 'Lifestyle Pet Parents 1' })).toBeDisabled();
  });

  it('searches from the first page and follows the next token', async () => {
    const requests = withHandlers();
    renderWithProviders(<AudienceHost />, { language: 'en-US' });
    await screen.findByRole('checkbox', { name: 'In-market Hiking Gear 0' });
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await screen.findByRole('checkbox', { name: 'Lifestyle Pet Parents 5' });
    expect(requests.audiences.at(-1)?.get('nextToken')).toBe('p5');
    await userEvent.type(
      screen.getByRole('textbox', { name: 'Search interests, lifestyles or audience names' }),
      'pet{Enter}',
    );
    await screen.findByRole('checkbox', { name: 'Lifestyle Pet Parents 1' });
    const last = requests.audiences.at(-1);
    expect([last?.get('search'), last?.get('nextToken'), last?.get('profileId')]).toEqual([
      'pet',
      null,
      '461',
    ]);
  });
});
