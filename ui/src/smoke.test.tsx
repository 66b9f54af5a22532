import { render, screen } from '@testing-library/react';

describe('test harness', () => {
  it('renders React into jsdom', () => {
    render(<p>ready</p>);
    expect(screen.getByText('ready')).toBeInTheDocument();
  });
});
