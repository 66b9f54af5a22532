import { fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { creationSources } from '../../../scope/creation_sources';
import { creationInputHandlers, STORE_PAGES } from '../../../testing/handlers/creation_inputs';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { brandCreativeComplete, type BrandCreative } from '../brand_creative';
import { BrandCreativeInput } from '../brand_creative_input';
import { BrandPreview } from '../brand_preview';
import { DisplayVideoInput, displayVideoValid, type DisplayVideo } from '../display_video_input';

const sources = creationSources('acct-1', '461', (parts, extra) => ['test', ...parts, ...extra]);

let latest: BrandCreative = {};
function BrandHost({ initial = {} as BrandCreative }) {
  const [value, setValue] = useState<BrandCreative>(initial);
  return (
    <BrandCreativeInput
      sources={sources}
      formats={['productCollection', 'video', 'brandVideo', 'storeSpotlight']}
      value={value}
      onChange={(next) => {
        latest = next;
        setValue(next);
      }}
    />
  );
}

beforeEach(() => server.use(...creationInputHandlers().handlers));

describe('BrandCreativeInput', () => {
  it('builds a complete product collection from the brand list, ids and three ASINs', async () => {
    renderWithProviders(<BrandHost />, { language: 'en-US' });
    const brand = screen.getByRole('combobox', { name: 'Authorized brand' });
    await screen.findByRole('option', { name: 'Northwind Outdoor' });
    await userEvent.selectOptions(brand, 'ENTITY1');
    expect(screen.getByRole('textbox', { name: 'Display brand name' })).toHaveValue(
      'Northwind Outdoor',
    );
    fireEvent.change(screen.getByRole('textbox', { name: 'Headline' }), {
      target: { value: 'Gear for every trail' },
    });
    fireEvent.change(screen.getByRole('textbox', { name: 'Brand logo' }), {
      target: { value: 'logo-1' },
    });
    fireEvent.change(screen.getByRole('textbox', { name: 'Collection image' }), {
      target: { value: 'img-1' },
    });
    fireEvent.change(screen.getByRole('textbox', { name: 'US Store landing page' }), {
      target: { value: 'https://www.amazon.com/stores/page/STORE1-Home' },
    });
    const asins = screen.getByRole('textbox', { name: 'Advertised ASINs' });
    fireEvent.change(asins, { target: { value: 'b000000001\nB000000002\n' } });
    expect(brandCreativeComplete(latest)).toBe(false);
    fireEvent.change(asins, { target: { value: 'b000000001\nB000000002\n\nB000000003' } });
    expect(latest.productAsins).toEqual(['B000000001', 'B000000002', 'B000000003']);
    expect(brandCreativeComplete(latest)).toBe(true);

    // A new format starts with no ASINs.
    await userEvent.selectOptions(
      screen.getByRole('combobox', { name: 'Creative format' }),
      'video',
    );
    expect(latest.productAsins).toEqual([]);
    expect(
      screen.getByText(
        'Product video opens the product detail page. No Store landing URL is needed.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('textbox', { name: 'Headline' })).not.toBeInTheDocument();
  });

  it('builds a store spotlight from three pages of the chosen store', async () => {
    renderWithProviders(
      <BrandHost
        initial={{
          format: 'storeSpotlight',
          brandEntityId: 'ENTITY1',
          headline: 'Trail ready',
          logoAssetId: 'logo-1',
        }}
      />,
      {
        language: 'en-US',
      },
    );
    await screen.findByRole('option', { name: 'Home' });
    await userEvent.selectOptions(
      screen.getByRole('combobox', { name: 'US Store landing page' }),
      STORE_PAGES[0].storePageUrl,
    );
    // Only pages of that store are offered, never the other brand's.
    expect(screen.queryByRole('option', { name: 'Lumen Home' })).not.toBeInTheDocument();
    for (const [index, page] of STORE_PAGES.slice(1, 4).entries()) {
      const block = screen.getByRole('group', { name: `Subpage ${index + 1}` });
      await userEvent.selectOptions(
        within(block).getByRole('combobox', { name: 'Store subpage' }),
        page.storePageUrl,
      );
      expect(within(block).getByRole('textbox', { name: 'Display title' })).toHaveValue(
        page.storePageName,
      );
      const asin = within(block).getByRole('combobox', { name: 'Featured ASIN' });
      await within(block).findByRole('option', { name: `B0000000${index + 1}1` });
      await userEvent.selectOptions(asin, `B0000000${index + 1}1`);
    }
    expect(brandCreativeComplete(latest)).toBe(true);

    // The same page thrice is not a spotlight.
    const third = screen.getByRole('group', { name: 'Subpage 3' });
    await userEvent.selectOptions(
      within(third).getByRole('combobox', { name: 'Store subpage' }),
      STORE_PAGES[1].storePageUrl,
    );
    expect(within(third).getByRole('combobox', { name: 'Featured ASIN' })).toHaveValue('');
    expect(brandCreativeComplete(latest)).toBe(false);
  });
});

describe('DisplayVideoInput', () => {
  function Host() {
    const [value, setValue] = useState<DisplayVideo | undefined>(undefined);
    return (
      <>
        <DisplayVideoInput value={value} onChange={setValue} />
        <output data-testid="valid">{String(displayVideoValid(value))}</output>
      </>
    );
  }

  it('needs both an asset and a version once ticked; a new asset clears the version', async () => {
    renderWithProviders(<Host />, { language: 'en-US' });
    expect(screen.getByTestId('valid')).toHaveTextContent('true');
    await userEvent.click(screen.getByRole('checkbox', { name: 'Use an SD video creative' }));
    expect(screen.getByTestId('valid')).toHaveTextContent('false');
    await userEvent.type(screen.getByRole('textbox', { name: 'Video asset' }), 'amzn1.asset.1');
    await userEvent.type(screen.getByRole('textbox', { name: 'Asset version' }), 'version_1');
    expect(screen.getByTestId('valid')).toHaveTextContent('true');
    await userEvent.type(screen.getByRole('textbox', { name: 'Video asset' }), '2');
    expect(screen.getByRole('textbox', { name: 'Asset version' })).toHaveValue('');
  });
});

describe('BrandPreview', () => {
  const lines = () =>
    Array.from(
      screen.getByRole('region', { name: 'Creative preview' }).querySelectorAll('p, h6'),
    ).map((node) => node.textContent);

  it.each<[string, BrandCreative, string[]]>([
    [
      'product video: the product page of its ASIN',
      { format: 'video', brandEntityId: 'E', videoAssetId: 'v1', productAsins: ['B000000001'] },
      [
        'Product video · Creative preview',
        'https://www.amazon.com/dp/B000000001',
        'Video asset: v1',
      ],
    ],
    [
      'collection: brand, headline, landing, logo and image',
      {
        brandName: 'Northwind',
        headline: 'Trail ready',
        landingPageUrl: 'https://www.amazon.com/stores/page/X',
        logoAssetId: 'logo-1',
        imageAssetId: 'img-1',
      },
      [
        'Product collection · Creative preview',
        'Northwind · Trail ready',
        'https://www.amazon.com/stores/page/X',
        'Brand logo: logo-1',
        'Collection image: img-1',
      ],
    ],
    [
      'spotlight: the subpages in order',
      {
        format: 'storeSpotlight',
        brandName: 'Northwind',
        headline: 'Trail ready',
        landingPageUrl: 'https://s/home',
        logoAssetId: 'logo-1',
        subpages: [
          { pageTitle: 'Tents', asin: 'B000000001', url: 'https://s/tents' },
          { pageTitle: 'Packs', asin: 'B000000002', url: 'https://s/packs' },
        ],
      },
      [
        'Store spotlight · Creative preview',
        'Northwind · Trail ready',
        'https://s/home',
        'Brand logo: logo-1',
        'Tents · B000000001',
        'https://s/tents',
        'Packs · B000000002',
        'https://s/packs',
      ],
    ],
  ])('%s', (_name, creative, expected) => {
    renderWithProviders(<BrandPreview creative={creative} />, { language: 'en-US' });
    expect(lines()).toEqual([
      ...expected,
      'Amazon reviews the creative. The campaign remains paused after creation.',
    ]);
  });
});
